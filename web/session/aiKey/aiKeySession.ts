// The AI key as the page shows it: the credential port's status mirrored into the store, the save and
// remove actions with their error line, and the one question a protected file with a key asks. A new
// question while one is open answers the open one with a cancel; without a port nobody is asked.
import type { CommandOutcome, CredentialStatus } from '../../host/contract/hostTypes'
import type { KeyChoice } from '../../host/services/desktopCodec'
import { errorMessage, GENERAL_ERROR } from '../../host/services/errorMessage'
import { effectiveVaultState } from '../../host/services/keyNotices'
import type { AiKeyPort } from './aiPorts'


export interface KeyQuestion {
  /** A new question gets a new dialog, so its focus starts again on the first choice. */
  id: number
  /** The vault state for choices; only "available" lets the key be remembered. */
  vault: string
}

export interface AiKeyState {
  /** The credential port's last status; null where the page has no port. */
  status: CredentialStatus | null
  /** A save or a removal is under way. */
  busy: boolean
  /** The last key action's failure, as a source text. */
  error: string | null
  question: KeyQuestion | null
}

export const INITIAL_AI_KEY: AiKeyState = { status: null, busy: false, error: null, question: null }

/** The error text of a key action's reply; null for a success or a cancel. */
export function key_action_error(reply: CommandOutcome<CredentialStatus>): string | null {
  if (reply.ok || 'cancelled' in reply) return null
  return errorMessage(reply.error.code)
}

export interface AiKeyDeps {
  /** The key's slice of the store, read afresh and replaced as a whole. */
  state(): AiKeyState
  publish(state: AiKeyState): void
  /** The program is closing for an update: no key action starts. */
  updateApplying(): boolean
  port: AiKeyPort | null
  /** Stops a running assistant request: a removed key pays for nothing more. */
  beforeRemove(): void
}

export function createAiKey({ state: key, publish, updateApplying, port, beforeRemove }: AiKeyDeps) {
  const set = (patch: Partial<AiKeyState>) => publish({ ...key(), ...patch })
  let open: { id: number; answer(choice: KeyChoice | null): void } | null = null
  let asked = 0

  if (port) {
    set({ status: port.credential() })
    port.subscribe((status) => set({ status }))
  }

  async function run(action: (port: AiKeyPort) => Promise<CommandOutcome<CredentialStatus>>): Promise<boolean> {
    if (!port || key().busy || updateApplying()) return false
    set({ busy: true })
    try {
      const reply = await action(port)
      set({ error: key_action_error(reply) })
      return reply.ok
    } catch {
      set({ error: GENERAL_ERROR })
      return false
    } finally {
      set({ busy: false })
    }
  }

  return {
    configured: (): boolean => key().status?.configured === true,
    save_key: (secret: string, remember: boolean) => run((p) => p.setCredential(secret, remember)),
    remove_key(): Promise<boolean> {
      beforeRemove()
      return run((p) => p.removeCredential())
    },
    /** Asks what to do with a key found in a file; null when cancelled or when nobody can be asked. */
    ask_key_choice(): Promise<KeyChoice | null> {
      if (!port) return Promise.resolve(null)
      open?.answer(null)
      return new Promise((resolve) => {
        const status = key().status
        const question = {
          id: ++asked,
          answer(choice: KeyChoice | null) {
            if (open !== question) return
            open = null
            set({ question: null })
            resolve(choice)
          },
        }
        open = question
        set({ question: { id: question.id, vault: status ? effectiveVaultState(status.vault) : 'unavailable' } })
      })
    },
    answer_key_question(choice: KeyChoice | null): void {
      open?.answer(choice)
    },
  }
}
