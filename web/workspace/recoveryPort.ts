// The one place where the recovery copy meets the host: reading, committing and exporting the original
// go through the desktop ports, and the text of an unrestored copy is exported as a JSON file. Everything
// above this module speaks in records and outcomes, never in command names.
import type { NativePorts, RecoveryCommitRecord, RecoveryRead } from '../platform/desktop_bridge'
import type { CommandOutcome } from '../platform/host_types'
import { envelope_utf8 } from './envelope'

export interface RecoveryPort {
  read(): Promise<RecoveryRead>
  commit(record: RecoveryCommitRecord, expectedRevision: number | null): Promise<CommandOutcome<{ revision: number }>>
  /** Saves the damaged copy the store set aside, through the host's save dialog. */
  exportOriginal(suggestedName: string): Promise<CommandOutcome>
  /** Saves a text through the host's export dialog as a JSON file. */
  exportText(suggestedName: string, text: string): Promise<CommandOutcome>
}

export function recoveryPortOf(ports: Pick<NativePorts, 'bridge' | 'readRecovery' | 'commitRecovery' | 'exportRecoveryOriginal'>): RecoveryPort {
  return {
    read: () => ports.readRecovery(),
    // An envelope just encoded here hands over its UTF-8 written from remembered parts, not encoded again.
    commit: (record, expectedRevision) => ports.commitRecovery(record, expectedRevision, envelope_utf8(record.envelope) ?? undefined),
    exportOriginal: (suggestedName) => ports.exportRecoveryOriginal(suggestedName),
    exportText: (suggestedName, text) =>
      ports.bridge.invoke<CommandOutcome>('file_export', { suggestedName, content: { kind: 'text', mediaType: 'application/json', text } }),
  }
}
