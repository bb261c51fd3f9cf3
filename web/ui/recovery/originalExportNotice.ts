// What the user is told after saving the original recovery copy: the file the host wrote, or the cause of
// the failure in its own words; nothing after a dismissed dialog.
import { msg } from '../../engine/i18n/messages'
import { operationNotice } from '../../host/services/outcomes'
import type { ExportOutcome } from '../../session/recovery/recoveryController'

export const ORIGINAL_SAVED = msg('Исходная копия сохранена: {p0}')
// A store that cannot be written: its readable copy, saved as a workspace file.
export const COPY_SAVED = msg('Копия восстановления сохранена: {p0}')

export function originalExportNotice(outcome: ExportOutcome, saved: string = ORIGINAL_SAVED): { text: string; params?: Record<string, string> } | null {
  if (outcome.status === 'cancelled') return null
  if (outcome.status === 'saved') return { text: saved, params: { p0: outcome.name } }
  return { text: operationNotice('exportRecovery', outcome).message! }
}
