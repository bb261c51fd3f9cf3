// The export button's label: "Instructions 3/12" while the instructions export reports its progress.
import type { ExportProgress } from '../../session/exports/reportExports'
import { EXPORT_ITEMS } from './texts'

export function export_button_label(exporting: boolean, progress: ExportProgress | null): { text: string; params?: Record<string, number> } {
  if (exporting && progress && progress.total > 0) return { text: EXPORT_ITEMS.instructionsProgress, params: { p0: progress.completed, p1: progress.total } }
  return { text: EXPORT_ITEMS.button }
}
