// The recovery port of the page, built on the desktop bridge's native ports.
import type { RecoveryPort } from './recoveryPort'
import type { NativePorts } from '../../host/bridge/desktopBridge'

export function recoveryPortOf(ports: Pick<NativePorts, 'bridge' | 'readRecovery' | 'commitRecovery' | 'exportRecoveryOriginal'>): RecoveryPort {
  return {
    read: () => ports.readRecovery(),
    commit: (record, expectedRevision) => ports.commitRecovery(record, expectedRevision),
    exportOriginal: (suggestedName) => ports.exportRecoveryOriginal(suggestedName),
    exportText: (suggestedName, text) =>
      ports.bridge.invoke('file_export', { suggestedName, content: { kind: 'text', mediaType: 'application/json', text } }),
  }
}
