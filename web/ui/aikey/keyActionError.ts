// The error text of a key action's reply, shared by the screens that save or remove the key.
import type { CommandOutcome, CredentialStatus } from '../../host/contract/hostTypes'
import { errorMessage } from '../../host/services/errorMessage'

/** The error text of a key action's reply; null for a success or a cancel. */
export function keyActionError(reply: CommandOutcome<CredentialStatus>): string | null {
  if (reply.ok || 'cancelled' in reply) return null
  return errorMessage(reply.error.code)
}
