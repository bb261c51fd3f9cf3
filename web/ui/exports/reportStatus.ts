// What the top bar says while a report is being made, on every page and from the first moment: which
// document is being prepared (the instructions with their stage), then the file name its save dialog or
// download is for, so a dialog that opens late is never taken for another export's.
import type { ExportsState } from '../../session/exports/exportsSlice'
import type { ReportKind } from '../../session/exports/reportExports'
import { REPORT_STATUS } from './texts'

const PREPARING: Readonly<Record<ReportKind, string>> = {
  loadingPlan: REPORT_STATUS.loadingPlan,
  instructions: REPORT_STATUS.instructions,
  palletLabels: REPORT_STATUS.palletLabels,
}

export function report_status(exports: ExportsState): { text: string; params?: Record<string, string | number> } | null {
  if (exports.making === null) return null
  if (exports.saving !== null) return { text: REPORT_STATUS.saving, params: { p0: exports.saving } }
  const progress = exports.progress
  if (exports.making === 'instructions' && progress && progress.total > 0) return { text: REPORT_STATUS.instructionsStage, params: { p0: progress.completed, p1: progress.total } }
  return { text: PREPARING[exports.making] }
}
