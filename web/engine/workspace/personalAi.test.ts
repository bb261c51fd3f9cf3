import { describe, expect, it } from 'vitest'
import { dialogue_state_key } from './dialogueStateKey'
import { projectWithPlan } from '../../tests/workspace/fixtures'
import { AI_CONVERSATIONS_DAMAGED, AI_PROPOSAL_NEEDS_ACTIONS, AI_RELOCATE_WITH_GOAL, AI_REPLY_CONTRADICTORY, AI_RESTORE_ALONE, AI_SETTINGS_DAMAGED } from './messages'
import { export_ai_conversations, normalise_ai_conversations } from './personalAiConversations'
import { personal_ai_reply_problem, PersonalAIReplySchema, type PersonalAIReply } from '../solvers/personalAiReply'
import { default_ai_settings, validate_ai_settings } from './personalAiSettings'
import { redact_secrets } from './redaction'

const KEY = 'sk-or-v1-abcdefgh_-12'

describe('validate_ai_settings', () => {
  it('accepts the defaults and a stored key', () => {
    expect(validate_ai_settings(default_ai_settings())).toEqual({ apiKey: '', modelId: '', maxOutputTokens: 2048, maxCostUsd: 0.05 })
    expect(validate_ai_settings({ ...default_ai_settings(), apiKey: KEY, modelId: 'openai/gpt-4.1-mini:free' }).apiKey).toBe(KEY)
  })
  it.each([
    { why: 'a key with seven characters after the prefix', change: { apiKey: 'sk-or-v1-abcdefg' } },
    { why: 'a key with surrounding blanks', change: { apiKey: ` ${KEY}` } },
    { why: 'a model id with a blank', change: { modelId: 'open ai' } },
    { why: '511 output tokens', change: { maxOutputTokens: 511 } },
    { why: 'a fractional token count', change: { maxOutputTokens: 1024.5 } },
    { why: 'a cost above one dollar', change: { maxCostUsd: 1.01 } },
    { why: 'an extra key', change: { temperature: 0.2 } },
  ])('refuses $why', ({ change }) => expect(() => validate_ai_settings({ ...default_ai_settings(), ...change })).toThrow(AI_SETTINGS_DAMAGED))
  it('refuses a missing key', () => {
    const { maxCostUsd: _, ...partial } = default_ai_settings()
    expect(() => validate_ai_settings(partial)).toThrow(AI_SETTINGS_DAMAGED)
  })
})

describe('reply rules', () => {
  const reply = (over: Partial<PersonalAIReply>): PersonalAIReply => ({ kind: 'proposal', reply: 'ok', questions: [], actions: [], goal: 'none', ...over })
  const relocate = { type: 'relocate' as const, unitIds: ['a:1'], container: null, zone: 'door' as const, orientationIndex: null, position: null }
  it.each([
    { why: 'an answer with one action', r: reply({ kind: 'answer', actions: [{ type: 'fleet', count: 2 }] }), want: AI_REPLY_CONTRADICTORY },
    { why: 'a clarification with a goal', r: reply({ kind: 'clarify', goal: 'space' }), want: AI_REPLY_CONTRADICTORY },
    { why: 'a proposal without actions or goal', r: reply({}), want: AI_PROPOSAL_NEEDS_ACTIONS },
    { why: 'a proposal with questions', r: reply({ goal: 'space', questions: ['Which?'] }), want: AI_PROPOSAL_NEEDS_ACTIONS },
    { why: 'a relocation with a goal', r: reply({ goal: 'balance', actions: [relocate] }), want: AI_RELOCATE_WITH_GOAL },
    { why: 'a restore beside a cargo edit', r: reply({ actions: [{ type: 'restore', number: 3 }, { type: 'cargo', cargoId: 'a', field: 'quantity', value: 2 }] }), want: AI_RESTORE_ALONE },
    { why: 'a plain answer', r: reply({ kind: 'answer' }), want: null },
    { why: 'a restore alone', r: reply({ actions: [{ type: 'restore', number: 3 }] }), want: null },
  ])('$why', ({ r, want }) => {
    expect(PersonalAIReplySchema.safeParse(r).success).toBe(true)
    expect(personal_ai_reply_problem(r)).toBe(want)
  })
  it('refuses a container preset outside the equipment list and an untrimmed memory', () => {
    expect(PersonalAIReplySchema.safeParse(reply({ actions: [{ type: 'container', index: 0, preset: 'spaceship' }] as never })).success).toBe(false)
    expect(PersonalAIReplySchema.safeParse(reply({ actions: [{ type: 'container', index: 0, preset: 'custom' }] })).success).toBe(true)
    expect(PersonalAIReplySchema.safeParse(reply({ actions: [{ type: 'memory', text: ' Door first', remove: false }] })).success).toBe(false)
  })
})

describe('redact_secrets', () => {
  it.each([
    { text: `key ${KEY}.`, key: undefined, want: 'key [redacted].' },
    { text: 'only the prefix sk-or-v1-', key: undefined, want: 'only the prefix [redacted]' },
    { text: `token stowra_t_${'x'.repeat(43)} end`, key: undefined, want: 'token [redacted] end' },
    { text: `short stowra_t_${'x'.repeat(42)}`, key: undefined, want: `short stowra_t_${'x'.repeat(42)}` },
    { text: 'my own secret words', key: 'secret', want: 'my own [redacted] words' },
  ])('$text', ({ text, key, want }) => expect(redact_secrets(text, key)).toBe(want))
})

describe('conversation store', () => {
  const turn = (id: string, over: object = {}) => ({ id, command: 'c', model: 'm', status: 'completed', reply: { kind: 'answer', reply: 'r', questions: [], actions: [], goal: 'none' }, cost: 0, ...over })
  const store = (turns: object[], projectId = 'p1') => ({ version: 1, conversations: { [projectId]: { turns, draft: null } } })

  it.each([
    { why: 'a repeated turn id', value: store([turn('t'), turn('t')]) },
    { why: 'an error turn with a reply', value: store([turn('t', { status: 'error', error: 'x' })]) },
    { why: 'a pending turn marked discarded', value: store([{ id: 't', command: 'c', model: 'm', status: 'pending', cost: null, discarded: false }]) },
    { why: 'an applied answer', value: store([turn('t', { applied: true })]) },
    { why: 'a key "__proto__"', value: JSON.parse('{"version":1,"conversations":{"__proto__":{"turns":[],"draft":null}}}') },
    { why: 'an unknown member', value: { ...store([]), extra: true } },
    { why: 'a project outside the list', value: store([], 'p9') },
  ])('refuses $why', ({ value }) => expect(() => normalise_ai_conversations(value, ['p1'])).toThrow(AI_CONVERSATIONS_DAMAGED))

  it('refuses more than 5,000 turns in one conversation', () => {
    const turns = Array.from({ length: 5001 }, (_, i) => turn(`t${i}`))
    expect(() => normalise_ai_conversations(store(turns))).toThrow(AI_CONVERSATIONS_DAMAGED)
  })

  it('exports pending turns as interrupted errors with every text redacted', () => {
    const pending = { id: 't', command: `use ${KEY}`, model: 'm', status: 'pending', cost: 0.2 }
    const out = export_ai_conversations({ version: 1, conversations: { p1: { turns: [pending], draft: null, composer: KEY } } }, KEY)
    const conversation = out.conversations.p1!
    expect(conversation.turns[0]).toMatchObject({ id: 't', command: 'use [redacted]', status: 'error', cost: 0.2 })
    expect(conversation.composer).toBe('[redacted]')
  })
})

describe('dialogue_state_key', () => {
  const { project, plan } = projectWithPlan()
  it('ignores blanks around names and the order of placements, not a moved unit', () => {
    const padded = { ...project, name: ` ${project.name} `, cargo: project.cargo.map((r) => ({ ...r, name: `${r.name}  ` })) }
    expect(dialogue_state_key(padded, { ...plan, placements: [...plan.placements].reverse() })).toBe(dialogue_state_key(project, plan))
    const moved = { ...plan, placements: plan.placements.map((p, i) => (i === 0 ? { ...p, y: 10 } : p)) }
    expect(dialogue_state_key(project, moved)).not.toBe(dialogue_state_key(project, plan))
  })
})
