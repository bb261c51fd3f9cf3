// When a PDF report may start, wherever it is asked for: the export menu, the result summary, the native
// menu's "Export PDF" and its shortcut. Never while another report or a document-language save runs, nor
// while a calculation or search runs (the plan is about to change), and only with a current plan where the
// report draws one.
export interface ReportConditions {
  needsPlan: boolean
  hasCurrentPlan: boolean
  exporting: boolean
  languageSaving: boolean
  plannerBusy: boolean
}

export function report_allowed(c: ReportConditions): boolean {
  if (c.exporting || c.languageSaving || c.plannerBusy) return false
  return !c.needsPlan || c.hasCurrentPlan
}
