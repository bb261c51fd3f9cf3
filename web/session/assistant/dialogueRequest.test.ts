import { describe, expect, it } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import { solve_plan } from '../../engine/solvers/solvePlan'
import type { Conversation, Turn } from '../../engine/workspace/personalAiConversations'
import { CHECK_MODEL_AND_LIMITS, CONTEXT_TOO_LARGE, ESTIMATE_OVER_LIMIT, MESSAGE_LENGTH, PLAN_NEEDED } from './assistantTexts'
import { build_dialogue_request, type DialogueRequestInput } from './dialogueRequest'
import type { AIModel } from './modelList'

const job = project([row('a', { name: 'Crate', quantity: 2 })])
const plan = solve_plan(job)
const model: AIModel = { id: 'acme/small', name: 'Small', promptPrice: 0.0000004, completionPrice: 0.0000016, contextLength: 128_000, parameters: ['structured_outputs'] }
const empty: Conversation = { turns: [], draft: null }

function input(overrides: Partial<DialogueRequestInput> = {}): DialogueRequestInput {
  return {
    project: job,
    plan,
    selection: null,
    container: 0,
    conversation: empty,
    history: undefined,
    message: 'Put the crates at the door',
    language: 'en',
    model,
    settings: { apiKey: '', modelId: model.id, maxOutputTokens: 2048, maxCostUsd: 0.05 },
    ...overrides,
  }
}

const refusal = (run: () => unknown) => {
  try {
    run()
  } catch (error) {
    return (error as Error).message
  }
  return null
}
const userContext = (body: Record<string, unknown>) => JSON.parse((body.messages as { content: string }[])[1]!.content)

describe('build_dialogue_request', () => {
  it.each<[string, Partial<DialogueRequestInput>, string]>([
    ['no plan', { plan: undefined }, PLAN_NEEDED],
    ['a plan of another project', { project: { ...job, cargo: [...job.cargo, row('b')] } }, PLAN_NEEDED],
    ['a blank message', { message: '  ' }, MESSAGE_LENGTH],
    ['a message of 2,501 characters', { message: 'x'.repeat(2501) }, MESSAGE_LENGTH],
    ['settings for another model', { settings: { apiKey: '', modelId: 'other', maxOutputTokens: 2048, maxCostUsd: 0.05 } }, CHECK_MODEL_AND_LIMITS],
    ['an output limit of 511', { settings: { apiKey: '', modelId: model.id, maxOutputTokens: 511, maxCostUsd: 0.05 } }, CHECK_MODEL_AND_LIMITS],
    ['a context the model cannot take', { model: { ...model, contextLength: 8192 } }, CONTEXT_TOO_LARGE],
    ['an estimate above the limit', { settings: { apiKey: '', modelId: model.id, maxOutputTokens: 4000, maxCostUsd: 0.001 } }, ESTIMATE_OVER_LIMIT],
  ])('refuses %s before sending', (_name, overrides, message) => {
    expect(refusal(() => build_dialogue_request(input(overrides)))).toBe(message)
  })

  it('sends the schema, the limits rounded up per million tokens and no temperature for a model without it', () => {
    const { body, estimatedMaxUsd } = build_dialogue_request(input())
    expect(body).toMatchObject({
      model: 'acme/small',
      max_tokens: 2048,
      stream: false,
      response_format: { type: 'json_schema', json_schema: { name: 'vessora_dialogue', strict: true } },
      provider: { sort: 'price', allow_fallbacks: false, require_parameters: true, max_price: { prompt: 0.4, completion: 1.6, request: 0 } },
    })
    expect(body).not.toHaveProperty('temperature')
    expect((body.response_format as { json_schema: { schema: object } }).json_schema.schema).not.toHaveProperty('$schema')
    const size = new TextEncoder().encode(JSON.stringify(body)).length + 8192
    expect(estimatedMaxUsd).toBeCloseTo(Math.ceil((size * model.promptPrice + 2048 * model.completionPrice) * 1e6) / 1e6, 9)
    const withTemperature = build_dialogue_request(input({ model: { ...model, parameters: ['structured_outputs', 'temperature', 'reasoning'] } })).body
    expect(withTemperature).toMatchObject({ temperature: 0.2, reasoning: { enabled: false } })
  })

  it('normalises millimetres in the command and redacts a key-shaped text', () => {
    const context = userContext(build_dialogue_request(input({ language: 'de', message: 'Kiste 1.250 mm, Schlüssel sk-or-v1-abcdef0123456789' })).body)
    expect(context.command).toBe('Kiste 125 см, Schlüssel [redacted]')
  })

  it('carries the last 8 settled turns with their state, the selected row, and the last 12 versions with a plan', () => {
    const turn = (n: number, extra: Partial<Turn> = {}): Turn => ({ id: `t${n}`, command: `c${n}`, model: model.id, status: 'error', error: 'failed', cost: null, ...extra })
    const proposal = { kind: 'proposal' as const, reply: 'Moved.', questions: [], actions: [], goal: 'space' as const }
    const turns = [...Array.from({ length: 9 }, (_, i) => turn(i)), turn(9, { status: 'completed', error: undefined, reply: proposal }), turn(10, { status: 'pending', error: undefined })]
    const entries = Array.from({ length: 14 }, (_, i) => ({ id: `e${i}`, number: i + 1, createdAt: '', reason: `r${i}`, project: job, ...(i === 13 ? {} : { plan }) }))
    const context = userContext(build_dialogue_request(input({ conversation: { turns, draft: null }, history: { entries, currentId: 'e13' }, selection: { unitId: 'a:2', cargoId: 'a' } })).body)
    expect(context.conversation.map((t: { user: string }) => t.user)).toEqual(['c2', 'c3', 'c4', 'c5', 'c6', 'c7', 'c8', 'c9'])
    expect(context.conversation.at(-1).state).toBe('unaccepted')
    expect(context.versions.map((v: { number: number }) => v.number)).toEqual([2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13])
    expect(context.selected.unitIds).toEqual(['a:1', 'a:2'])
    expect(context.selected.unit.unitId).toBe('a:2')
  })
})
