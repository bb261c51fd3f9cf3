// The assistant's steps through the real store, the real proposal code and a scripted AI service: what a
// reply leaves in the conversation, when a candidate may be applied, and what a running request leaves in
// the saved workspace.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { new_project, type Project } from '../../engine/core'
import { apply_proposal } from '../../engine/solvers/applyProposal'
import type { PersonalAIReply } from '../../engine/solvers/personalAiReply'
import { AI_REPLY_CONTRADICTORY } from '../../engine/solvers/proposalTexts'
import { solve_plan } from '../../engine/solvers/solvePlan'
import { REASON_AI_ACCEPTED } from '../../engine/workspace/changeReasons'
import { decode_workspace_file } from '../../engine/workspace/envelope'
import { AI_REQUEST_INTERRUPTED } from '../../engine/workspace/messages'
import { PersonalAITransportError, type AiTransport, type AiTransportReply } from '../../host/services/aiTransport'
import { credentialStatus } from '../../tests/browser/host_tables.js'
import { row } from '../../tests/planner/fixtures'
import { sampleSnapshot } from '../../tests/workspace/fixtures'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { startedStore, storePlan } from '../../tests/support/testStore'
import { AI_CHANGES_SAVED, AI_PLAN_CHANGED } from './aiProposal'
import type { AiKeyPort } from '../aiKey/aiPorts'
import type { PlannerStore } from '../store/store'
import { get_conversation } from './conversationStore'
import { WORKSPACE_CHANGED } from '../recovery/recoveryChain'
import { idle, settle, until } from '../../tests/support/settle'

const MODELS = {
  data: [
    {
      id: 'openai/gpt-4.1-mini',
      name: 'GPT-4.1 mini',
      supported_parameters: ['structured_outputs', 'temperature'],
      architecture: { output_modalities: ['text'] },
      pricing: { prompt: '0.0000004', completion: '0.0000016' },
      context_length: 1_000_000,
    },
  ],
}

const completion = (reply: PersonalAIReply, cost = 0.0012) => ({ status: 200, body: { choices: [{ finish_reason: 'stop', message: { content: JSON.stringify(reply) } }], usage: { cost } } })

const RENAME: PersonalAIReply = { kind: 'proposal', reply: 'Rename the boxes.', questions: [], actions: [{ type: 'cargo', cargoId: 'a', field: 'name', value: 'Crate' }], goal: 'none' }
const ANSWER_WITH_ACTION: PersonalAIReply = { ...RENAME, kind: 'answer' }

/** The AI service as the page's transport reaches it: each chat answers the next scripted reply, or waits. */
class ScriptedService implements AiTransport {
  chats: Record<string, unknown>[] = []
  constructor(private readonly replies: (AiTransportReply | 'wait')[]) {}
  async models(): Promise<AiTransportReply> {
    return { status: 200, body: MODELS }
  }
  async key(): Promise<AiTransportReply> {
    throw new PersonalAITransportError('unsupported')
  }
  chat(body: Record<string, unknown>, _key: string, _kind: 'dialogue' | 'document', signal?: AbortSignal): Promise<AiTransportReply> {
    this.chats.push(body)
    const next = this.replies.shift()
    if (next === undefined || next === 'wait') {
      return new Promise((_, reject) => signal?.addEventListener('abort', () => reject(new PersonalAITransportError('aborted'))))
    }
    return Promise.resolve(next)
  }
}

/** A key the credential port reports as configured; the key itself never reaches the page. */
const CONFIGURED_KEY: AiKeyPort = {
  credential: () => ({ ...credentialStatus, configured: true, storage: 'session' }),
  subscribe: () => () => {},
  setCredential: async () => ({ ok: true, value: credentialStatus }),
  removeCredential: async () => ({ ok: true, value: credentialStatus }),
}

async function assistantStore(fake: FakeRecoveryStore, service: ScriptedService = new ScriptedService([])): Promise<PlannerStore> {
  const project: Project = { ...new_project(Date.now()), cargo: [row('a', { name: 'Box', quantity: 3 })] }
  const store = await startedStore(project, {
    port: fake,
    ai: {
      transport: () => service,
      key: CONFIGURED_KEY,
      // The worker's own code, run in place: Node has no module workers.
      runProposal: async (input) => ({ result: apply_proposal(structuredClone(input)) }),
    },
  })
  await storePlan(store, solve_plan(store.active_project()))
  return store
}

async function assistantWith(replies: (AiTransportReply | 'wait')[]) {
  const service = new ScriptedService(replies)
  const fake = new FakeRecoveryStore()
  const store = await assistantStore(fake, service)
  return { store, ai: store.assistant, service, fake }
}

const conversation = (store: PlannerStore) => get_conversation(store, store.active_project().id)

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'performance'] })
})
afterEach(() => {
  vi.useRealTimers()
})

describe('the model list', () => {
  it('loaded while the automatic copy is written stores its choice once the copy is, so that a message can be sent', async () => {
    const { store, ai, fake, service } = await assistantWith([completion(RENAME)])
    await idle(store)
    fake.holdCommits = true
    ai.set_composer('Rename the boxes')
    await vi.advanceTimersByTimeAsync(450)
    await until(() => !store.can_edit(), 'the automatic copy being written')
    const loading = ai.load_models()
    await settle()
    expect(store.getState().ai.settings.modelId).toBe('')
    fake.releaseCommits()
    await vi.waitFor(() => expect(store.getState().ai.settings.modelId).toBe('openai/gpt-4.1-mini'), { interval: 50, timeout: 10_000 })
    await loading
    expect(ai.selected_model()?.id).toBe('openai/gpt-4.1-mini')
    await ai.send('Rename the boxes')
    expect(service.chats).toHaveLength(1)
    expect(conversation(store).turns[0]).toMatchObject({ status: 'completed' })
  })
})

describe('a reply', () => {
  it('of kind answer with an action becomes an error turn that keeps its cost, and leaves no draft', async () => {
    const { store, ai } = await assistantWith([completion(ANSWER_WITH_ACTION, 0.0007)])
    await ai.load_models()
    await ai.send('Rename the boxes')
    const [turn] = conversation(store).turns
    expect(turn).toMatchObject({ status: 'error', error: AI_REPLY_CONTRADICTORY, command: 'Rename the boxes', cost: 0.0007 })
    expect(turn!.reply).toBeUndefined()
    expect(conversation(store).draft).toBeNull()
  })

  it('of kind proposal leaves a completed turn with its cost and a draft over the current state', async () => {
    const { store, ai } = await assistantWith([completion(RENAME, 0.0031)])
    await ai.load_models()
    await ai.send('Rename the boxes to Crate')
    const { turns, draft } = conversation(store)
    expect(turns[0]).toMatchObject({ status: 'completed', cost: 0.0031 })
    expect(draft?.turnId).toBe(turns[0]!.id)
    expect(draft?.candidate.project.cargo[0]!.name).toBe('Crate')
    expect(draft?.candidate.changes.length).toBeGreaterThan(0)
  })
})

describe('apply', () => {
  it('commits the candidate as one history entry and one undo step', async () => {
    const { store, ai } = await assistantWith([completion(RENAME)])
    await ai.load_models()
    await ai.send('Rename the boxes to Crate')
    const entries = store.workspace().histories![store.active_project().id]!.entries.length
    const undo = store.getState().undo.past.length
    expect(await ai.apply()).toBe(true)
    const history = store.workspace().histories![store.active_project().id]!.entries
    expect(history).toHaveLength(entries + 1)
    expect(history.at(-1)!.reason).toBe(REASON_AI_ACCEPTED)
    expect(store.getState().undo.past).toHaveLength(undo + 1)
    expect(store.active_project().cargo[0]!.name).toBe('Crate')
    expect(store.getState().notice?.text).toBe(AI_CHANGES_SAVED)
    expect(conversation(store).draft).toBeNull()
    expect(conversation(store).turns[0]!.applied).toBe(true)
  })

  it('is marked applied only while its step is done: its undo takes the mark back, its redo gives it again', async () => {
    const { store, ai } = await assistantWith([completion(RENAME)])
    await ai.load_models()
    await ai.send('Rename the boxes to Crate')
    expect(await ai.apply()).toBe(true)
    expect(await store.edit_project({ reference: 'PO-7' })).toBe(true)
    const marks: unknown[] = []
    const step = async (go: () => Promise<void>) => {
      await go()
      marks.push([store.active_project().cargo[0]!.name, conversation(store).turns[0]!.applied])
    }
    await step(store.undo)
    await step(store.undo)
    await step(store.redo)
    expect(marks).toEqual([
      ['Crate', true],
      ['Box', undefined],
      ['Crate', true],
    ])
  })

  it('is refused when the project changed after the proposal, and changes nothing', async () => {
    const { store, ai } = await assistantWith([completion(RENAME)])
    await ai.load_models()
    await ai.send('Rename the boxes to Crate')
    expect(await store.edit_project({ reference: 'PO-7' })).toBe(true)
    const workspace = store.workspace()
    const undo = store.getState().undo.past.length
    expect(await ai.apply()).toBe(false)
    expect(store.getState().notice?.text).toBe(AI_PLAN_CHANGED)
    expect(store.workspace()).toBe(workspace)
    expect(store.getState().undo.past).toHaveLength(undo)
    expect(conversation(store).draft).not.toBeNull()
    expect(conversation(store).turns[0]!.applied).toBeUndefined()
  })
})

describe('a request that is still running', () => {
  it('keeps a snapshot from being restored over it, as loading a cloud copy would', async () => {
    const { store, ai, fake } = await assistantWith(['wait'])
    await ai.load_models()
    const sending = ai.send('Move the boxes to the door')
    const name = store.active_project().name
    await expect(store.recovery.restore_snapshot(sampleSnapshot())).rejects.toThrow(WORKSPACE_CHANGED)
    expect(store.active_project().name).toBe(name)
    ai.stop()
    await sending
    await settle()
    const revision = fake.copy!.revision
    await store.recovery.restore_snapshot(sampleSnapshot())
    expect(fake.copy!.revision).toBeGreaterThan(revision)
  })

  it('is saved as an interrupted error turn, while the panel still waits for it', async () => {
    const { store, ai, fake } = await assistantWith(['wait'])
    await ai.load_models()
    const sending = ai.send('Move the boxes to the door')
    expect(store.getState().assistant.sending).toBe(true)
    expect(conversation(store).turns[0]!.status).toBe('pending')
    const revision = fake.copy!.revision
    await vi.advanceTimersByTimeAsync(450)
    await vi.waitFor(() => expect(fake.copy!.revision).toBeGreaterThan(revision), { interval: 50, timeout: 10_000 })
    const saved = await decode_workspace_file(fake.copy!.envelope)
    const [turn] = saved.snapshot.personalAI.conversations.conversations[store.active_project().id]!.turns
    expect(turn).toEqual({ id: expect.any(String), command: 'Move the boxes to the door', model: 'openai/gpt-4.1-mini', status: 'error', error: AI_REQUEST_INTERRUPTED, cost: null })
    expect(conversation(store).turns[0]!.status).toBe('pending')
    ai.stop()
    await sending
    await settle()
    expect(conversation(store).turns[0]!.status).toBe('error')
    expect(store.getState().assistant.sending).toBe(false)
  })

  it('sends nothing more while it runs: a second send is ignored', async () => {
    const { store, ai, service } = await assistantWith(['wait', completion(RENAME)])
    await ai.load_models()
    const first = ai.send('First')
    await ai.send('Second')
    expect(service.chats).toHaveLength(1)
    expect(conversation(store).turns).toHaveLength(1)
    ai.stop()
    await first
  })

  it('is aborted when another workspace is restored, and its ending is not written into that workspace', async () => {
    const { store, ai } = await assistantWith(['wait'])
    await ai.load_models()
    const sending = ai.send('Move the boxes to the door')
    const snapshot = sampleSnapshot()
    await store.restore_workspace(snapshot, false, 'file')
    await sending
    await settle()
    expect(store.getState().assistant.sending).toBe(false)
    expect(store.getState().ai.conversations).toEqual(snapshot.personalAI.conversations)
  })
})
