// The AI key's room: the key's status and actions over the host's key port (none without a desktop host).
import type { AiPorts } from './aiPorts'
import { createAiKey, INITIAL_AI_KEY, type AiKeyDeps } from './aiKeySession'

/** What the AI key reads and asks of the store. */
export interface AiKeyCore {
  deps: { ai?: AiPorts | null }
  state(): { updates: { applying: boolean } }
  slice(key: 'aiKey'): Pick<AiKeyDeps, 'state' | 'publish'>
  /** The assistant, made after the key: a removed key stops its request. */
  room(key: 'assistant'): { stop(): void }
}

export const aiKeyRoom = {
  key: 'aiKey' as const,
  initial: INITIAL_AI_KEY,
  create: (core: AiKeyCore) =>
    createAiKey({
      ...core.slice('aiKey'),
      updateApplying: () => core.state().updates.applying,
      port: core.deps.ai?.key ?? null,
      beforeRemove: () => core.room('assistant').stop(),
    }),
}
