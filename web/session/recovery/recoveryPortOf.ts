// The recovery port of the page, built on the desktop bridge's native ports.
import type { RecoveryPort } from './recoveryPort'
import type { NativePorts } from '../../host/bridge/desktopBridge'
import { workspaceSaveFilter } from '../../host/contract/fileTypes'

export function recoveryPortOf(ports: Pick<NativePorts, 'bridge' | 'readRecovery' | 'commitRecovery' | 'exportRecoveryOriginal'>): RecoveryPort {
  return {
    read: () => ports.readRecovery(),
    commit: (record, expectedRevision) => ports.commitRecovery(record, expectedRevision),
    exportOriginal: (suggestedName) => ports.exportRecoveryOriginal(suggestedName),
    // A workspace save, not a JSON export: the file gets the workspace extension, keeps one the user typed,
    // and opens again like any other workspace file.
    saveWorkspaceCopy: (suggestedName, text) =>
      ports.bridge.invoke('file_save', {
        target: { kind: 'new', suggestedName, accept: { ...workspaceSaveFilter, extensions: [...workspaceSaveFilter.extensions] } },
        content: { kind: 'text', mediaType: 'application/json', text },
      }),
  }
}
