// The assistant's slice of the store and its intents: the model list and its age, the composer, one request
// at a time from the user's click to a completed or failed turn, the proposal run in its worker, and the
// candidate's apply or discard. It lives as long as the store, so a request keeps running while the dialog
// is closed. Every asynchronous step is guarded by the store's workspace epoch: when a workspace is opened,
// restored or replaced, running requests are aborted and late results dropped.

import { PlannerError } from '../../engine/core/messages'
import type { LanguageCode } from '../../engine/core/model'
import { restore_pair, type ProposalInput } from '../../engine/solvers/applyProposal'
import { change_line_text } from '../../engine/solvers/proposalChanges'
import type { Conversation, Draft, Turn } from '../../engine/workspace/personalAiConversations'
import type { PersonalAISettings } from '../../engine/workspace/personalAiSettings'
import { redact_secrets } from '../../engine/workspace/redaction'
import { t } from '../../engine/i18n'
import { aiTransportErrorMessage, PersonalAITransportError } from '../../host/services/aiTransport'
import type { AiPorts } from '../aiKey/aiPorts'
import type { Workspace } from '../../engine/workspace/workspaceRecord'
import { activeOf } from '../shared/activeProject'
import { run_proposal_worker } from '../workers/personalAiClient'
import { conversation_epoch, get_conversation, update_conversation, type ConversationCell } from './conversationStore'
import { build_dialogue_request, type DialogueRequest } from './dialogueRequest'
import { check_history_capacity, read_dialogue_reply, service_failure, usage_cost } from './dialogueReply'
import { choose_model, parse_model_list, require_fresh_models, type AIModel } from './modelList'

export const MODELS_LIMIT_MS = 20_000
export const DIALOGUE_LIMIT_MS = 90_000
/** How many writes in a row the list's choice of model waits for before it is left unstored. */
const MAX_COMMIT_WAITS = 20

export interface AssistantState {
  models: AIModel[]
  modelsLoadedAt: number | null
  modelsLoading: boolean
  /** The last failure of a step that left no turn (model list, a request refused before sending, apply). */
  error: string | null
  sending: boolean
  /** The project whose request runs, while one runs. */
  sendingProject: string | null
}

export interface AssistantDeps {
  /** The assistant's slice of the store, read afresh and replaced as a whole. */
  state(): AssistantState
  publish(state: AssistantState): void
  /** The last adopted workspace (the synchronous mirror). */
  workspace(): Workspace
  now(): number
  /** The store's own AI settings and conversation writes, which also start the autosave pause. */
  cell: ConversationCell & { setAiSettings(settings: PersonalAISettings): boolean }
  /** Resolves once the commits asked for so far are over and edits are taken again, if nothing else holds them. */
  commits_settled(): Promise<void>
  subscribe(listener: () => void): () => void
  keyConfigured(): boolean
  ports: AiPorts | null
  /** The runs' acceptance of a candidate (history entry, undo step, notice). */
  accept(candidate: Draft['candidate'], baseStateKey: string, turnId: string): Promise<boolean>
}

export const INITIAL_ASSISTANT: AssistantState = { models: [], modelsLoadedAt: null, modelsLoading: false, error: null, sending: false, sendingProject: null }

/** A failure as the source text the user is shown. */
export function failure_text(error: unknown): string {
  if (error instanceof PersonalAITransportError) return aiTransportErrorMessage(error.code)
  if (error instanceof PlannerError && error.message !== '') return error.message
  return aiTransportErrorMessage('internal')
}

function withTimeout(signal: AbortSignal, ms: number): { signal: AbortSignal; done(): void } {
  const inner = new AbortController()
  const onAbort = () => inner.abort()
  signal.addEventListener('abort', onAbort, { once: true })
  const timer = globalThis.setTimeout(() => inner.abort(), ms) as unknown as number
  if (signal.aborted) inner.abort()
  return {
    signal: inner.signal,
    done() {
      globalThis.clearTimeout(timer)
      signal.removeEventListener('abort', onAbort)
    },
  }
}

const errorTurn = (turn: Turn, error: string, cost: number | null): Turn => ({ id: turn.id, command: turn.command, model: turn.model, status: 'error', error: error.slice(0, 2000), cost })

function replaceTurn(conversation: Conversation, turn: Turn, draft?: Draft | null): Conversation {
  const next: Conversation = { ...conversation, turns: conversation.turns.map((t) => (t.id === turn.id ? turn : t)) }
  if (draft !== undefined) next.draft = draft
  return next
}

export function createAssistantSession(deps: AssistantDeps) {
  const { cell: store } = deps
  const own = () => deps.state()
  const set = (patch: Partial<AssistantState>) => deps.publish({ ...own(), ...patch })
  const runProposal = deps.ports?.runProposal ?? run_proposal_worker
  const randomUUID = deps.ports?.randomUUID ?? (() => globalThis.crypto.randomUUID())
  const transportOf = () => deps.ports?.transport() ?? null
  let modelsAbort: AbortController | null = null
  let requestAbort: AbortController | null = null
  let epoch = conversation_epoch(store)

  const activeId = () => activeOf(deps.workspace()).id
  const moved = (since: number) => conversation_epoch(store) !== since

  // A workspace opened, restored or replaced ends what runs for the old one.
  deps.subscribe(() => {
    const now = conversation_epoch(store)
    if (now === epoch) return
    epoch = now
    modelsAbort?.abort()
    requestAbort?.abort()
  })

  async function loadModels(): Promise<void> {
    const transport = transportOf()
    if (!transport) return
    modelsAbort?.abort()
    const controller = new AbortController()
    modelsAbort = controller
    const since = conversation_epoch(store)
    const limited = withTimeout(controller.signal, MODELS_LIMIT_MS)
    set({ modelsLoading: true, error: null })
    try {
      const reply = await transport.models(limited.signal)
      const failed = service_failure(reply.status, reply.body)
      if (failed !== null) throw new PlannerError(failed)
      const models = parse_model_list(reply.body, store.getState().preferences.language)
      const chosen = choose_model(models, store.getState().ai.settings.modelId)
      if (moved(since) || modelsAbort !== controller) return
      await storeChoice(chosen.id, () => moved(since) || modelsAbort !== controller)
      if (moved(since) || modelsAbort !== controller) return
      set({ models, modelsLoadedAt: deps.now(), error: null })
    } catch (error) {
      if (moved(since) || modelsAbort !== controller) return
      set({ error: failure_text(error) })
    } finally {
      limited.done()
      if (modelsAbort === controller) {
        modelsAbort = null
        set({ modelsLoading: false })
      }
    }
  }

  /**
   * Stores the list's choice of model, which a request must name. The settings are written with the
   * workspace, so an automatic copy being written refuses them; the list would then show a model that is
   * not the stored one, and nothing could be sent. The choice waits for that write instead, unless the
   * user has chosen meanwhile or `dropped()` says the list is no longer wanted.
   */
  async function storeChoice(modelId: string, dropped: () => boolean): Promise<void> {
    const before = store.getState().ai.settings.modelId
    for (let waits = 0; waits < MAX_COMMIT_WAITS; waits++) {
      const settings = store.getState().ai.settings
      if (settings.modelId !== before || dropped()) return
      if (settings.modelId === modelId || store.setAiSettings({ ...settings, modelId })) return
      await deps.commits_settled()
    }
  }

  function selectedModel(): AIModel | null {
    const id = store.getState().ai.settings.modelId
    return own().models.find((m) => m.id === id) ?? null
  }

  function setComposer(text: string): void {
    const projectId = activeId()
    const composer = redact_secrets(text).slice(0, 2500)
    update_conversation(store, projectId, (c) => ({ ...c, composer }))
  }

  function prepare(projectId: string, message: string, model: AIModel): DialogueRequest {
    require_fresh_models(own().modelsLoadedAt, deps.now())
    check_history_capacity(store.getState().ai.conversations, projectId)
    const workspace = deps.workspace()
    const project = activeOf(workspace)
    const view = store.getState().view
    return build_dialogue_request({
      project,
      plan: workspace.plans[project.id],
      selection: view.selection || view.selectedRow ? { unitId: view.selection, cargoId: view.selectedRow } : null,
      container: store.getState().preferences.bin ?? 0,
      conversation: get_conversation(store, projectId),
      history: workspace.histories?.[project.id],
      message,
      language: store.getState().preferences.language as LanguageCode,
      model,
      settings: store.getState().ai.settings,
    })
  }

  async function proposalDraft(request: DialogueRequest, reply: ReturnType<typeof read_dialogue_reply>, turnId: string, signal: AbortSignal, projectId: string): Promise<Draft> {
    const restore = restore_pair(reply.output, deps.workspace().histories?.[projectId]?.entries ?? [])
    const input: ProposalInput = { ...request.working, output: reply.output, accepted: request.accepted }
    if (restore) input.restore = restore
    const outcome = await runProposal(input, signal)
    if ('error' in outcome) throw new PlannerError(outcome.error)
    const { result } = outcome
    const changes = result.changes.map((line) => change_line_text(line, t).slice(0, 5000))
    return {
      candidate: { project: result.project, plan: result.plan, changes, changedUnits: result.changedUnits, before: result.before, after: result.after },
      baseStateKey: request.baseStateKey,
      turnId,
    }
  }

  async function send(message: string): Promise<void> {
    const state = own()
    const transport = transportOf()
    const model = selectedModel()
    const projectId = activeId()
    const workspace = deps.workspace()
    if (state.sending || !transport || !deps.keyConfigured() || !model || message.trim() === '' || workspace.plans[projectId] === undefined) return
    const command = redact_secrets(message)
    let request: DialogueRequest
    try {
      request = prepare(projectId, command, model)
    } catch (error) {
      set({ error: failure_text(error) })
      return
    }
    // The flag goes up before the pending turn is written, so a second click cannot send twice.
    set({ sending: true, sendingProject: projectId, error: null })
    const since = conversation_epoch(store)
    const controller = new AbortController()
    requestAbort = controller
    const pending: Turn = { id: randomUUID(), command: command.slice(0, 2500), model: model.id, status: 'pending', cost: null }
    update_conversation(store, projectId, (c) => ({ ...c, turns: [...c.turns, pending], composer: '' }))
    let cost: number | null = null
    let finished: { turn: Turn; draft?: Draft } | null = null
    const limited = withTimeout(controller.signal, DIALOGUE_LIMIT_MS)
    try {
      const answer = await transport.chat(request.body, '', 'dialogue', limited.signal)
      cost = usage_cost(answer.body)
      const failed = service_failure(answer.status, answer.body)
      if (failed !== null) throw new PlannerError(failed)
      const reply = read_dialogue_reply(answer.body)
      const completed: Turn = { id: pending.id, command: pending.command, model: pending.model, status: 'completed', reply: reply.output, cost }
      finished = reply.output.kind === 'proposal' ? { turn: completed, draft: await proposalDraft(request, reply, pending.id, controller.signal, projectId) } : { turn: completed }
    } catch (error) {
      finished = { turn: errorTurn(pending, failure_text(error), cost) }
    } finally {
      limited.done()
      if (requestAbort === controller) requestAbort = null
      set({ sending: false, sendingProject: null })
    }
    // A workspace that changed meanwhile keeps its own conversations: the late result is dropped.
    if (moved(since)) return
    update_conversation(store, projectId, (c) => replaceTurn(c, finished.turn, finished.draft))
  }

  function stop(): void {
    requestAbort?.abort()
  }

  async function apply(): Promise<boolean> {
    const projectId = activeId()
    const draft = get_conversation(store, projectId).draft
    if (!draft || own().sending) return false
    const since = conversation_epoch(store)
    const done = await deps.accept(draft.candidate, draft.baseStateKey, draft.turnId)
    if (!done || moved(since)) return false
    update_conversation(store, projectId, (c) => ({
      ...c,
      draft: null,
      turns: c.turns.map((t) => (t.id === draft.turnId ? { ...t, applied: true } : t)),
    }))
    return true
  }

  /** An undo of an applied proposal takes its mark back; its redo gives the mark again. */
  function mark_applied(projectId: string, turnId: string, applied: boolean): void {
    update_conversation(store, projectId, (c) => ({
      ...c,
      turns: c.turns.map((t) => {
        if (t.id !== turnId || t.status !== 'completed' || t.reply?.kind !== 'proposal' || t.discarded) return t
        if (applied) return { ...t, applied: true }
        const { applied: _undone, ...rest } = t
        return rest
      }),
    }))
  }

  function discard(): void {
    const projectId = activeId()
    const draft = get_conversation(store, projectId).draft
    if (!draft) return
    update_conversation(store, projectId, (c) => ({
      ...c,
      draft: null,
      turns: c.turns.map((t) => (t.id === draft.turnId ? { ...t, discarded: true } : t)),
    }))
  }

  return {
    /** True while a reply is awaited: a restart now could cut a request that is already paid for. */
    reply_pending: (): boolean => own().sending,
    load_models: loadModels,
    selected_model: selectedModel,
    set_composer: setComposer,
    send,
    stop,
    apply,
    mark_applied,
    discard,
  }
}
