// The assistant's room: the personal AI assistant's model list and requests, and the acceptance of its
// proposal as one change of the active project. It lives as long as the store: a request keeps running
// while its dialog is closed.
import type { AiPorts } from '../aiKey/aiPorts'
import type { ChangeHost } from '../shared/changeHost'
import type { ViewEffects } from '../shared/viewEffects'
import { accept_ai_proposal } from './aiProposal'
import type { createAiSettings } from './aiSettings'
import { createAssistantSession, INITIAL_ASSISTANT, type AssistantDeps } from './assistantSession'
import type { AssistantStoreView } from './conversationStore'

/** What the assistant reads and asks of the store. */
export interface AssistantCore {
  deps: { now(): number; ai?: AiPorts | null }
  state(): AssistantStoreView
  slice(key: 'assistant'): Pick<AssistantDeps, 'state' | 'publish'>
  subscribe(listener: () => void): () => void
  change: ChangeHost
  effects: ViewEffects
  /** The wait for the commits under way, as the runs have it. */
  calculation_host: { commits_settled(): Promise<void> }
  view: { close_dialog_of(kind: 'fleet'): void }
  room(key: 'calculation'): { stop_runs(): void }
  room(key: 'ai'): ReturnType<typeof createAiSettings>
  room(key: 'aiKey'): { configured(): boolean }
}

export const assistantRoom = {
  key: 'assistant' as const,
  initial: INITIAL_ASSISTANT,
  create: (core: AssistantCore) => {
    const { deps, change } = core
    const ai = core.room('ai')
    const aiKey = core.room('aiKey')
    const proposalHost = {
      ...change,
      stop_runs: () => core.room('calculation').stop_runs(),
      close_fleet_dialog: () => core.view.close_dialog_of('fleet'),
      select_unit: core.effects.select_unit,
      now: () => deps.now(),
    }
    return createAssistantSession({
      ...core.slice('assistant'),
      workspace: () => change.workspace(),
      now: () => deps.now(),
      cell: { getState: core.state, setConversations: ai.set_conversations, setAiSettings: ai.set_settings },
      subscribe: core.subscribe,
      commits_settled: () => core.calculation_host.commits_settled(),
      keyConfigured: aiKey.configured,
      ports: deps.ai ?? null,
      accept: (candidate, baseStateKey, turnId) => accept_ai_proposal(proposalHost, candidate, baseStateKey, turnId),
    })
  },
}
