// The one place where the recovery copy meets the host: reading, committing and exporting the original
// go through the desktop ports (session/recovery/recoveryPortOf.ts), and the text of an unrestored copy is saved as a new workspace file. Everything
// above this module speaks in records and outcomes, never in command names.
import type { RecoveryCommitRecord, RecoveryRead } from '../../host/contract/commandMap'
import type { CommandOutcome } from '../../host/contract/hostTypes'

export interface RecoveryPort {
  read(): Promise<RecoveryRead>
  commit(record: RecoveryCommitRecord, expectedRevision: number | null): Promise<CommandOutcome<{ revision: number }>>
  /** Saves the damaged copy the store set aside, through the host's save dialog. */
  exportOriginal(suggestedName: string): Promise<CommandOutcome>
  /** Saves a workspace envelope through the host's save dialog as a new ".stowra" workspace file. */
  saveWorkspaceCopy(suggestedName: string, text: string): Promise<CommandOutcome>
}
