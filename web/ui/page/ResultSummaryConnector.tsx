// The simple experience's result card of the active project, with its own export state.
import { plan_is_current } from '../../engine/core/fingerprint'
import { useLanguage } from '../kit/useLanguage'
import { plan_display_status } from '../../session/calculation'
import type { UsageTracker } from '../../session/usageTracker'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { DocumentLanguagesConnector } from './DocumentLanguagesConnector'
import type { ExportPorts } from './exports'
import { document_label, project_figures } from './figures'
import { ResultSummary } from './ResultSummary'
import { showPlannerTab } from './showPlannerTab'
import { useExports } from './useExports'

export function ResultSummaryConnector({ tracker, loadReport }: { tracker: UsageTracker | null; loadReport?: ExportPorts['loadReport'] }) {
  const language = useLanguage()
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const runs = usePlanner((s) => s.runs)
  const exports = useExports(tracker, loadReport)
  return (
    <ResultSummary
      project={project}
      plan={plan}
      display={plan_display_status(project, plan, runs)}
      figures={project_figures(project, plan)}
      hasPalletRow={project.cargo.some((row) => row.pallet !== undefined)}
      exporting={exports.exporting}
      languageSaving={exports.languageSaving}
      plannerBusy={runs.busy}
      documentLabel={document_label(project, language)}
      documentLanguages={<DocumentLanguagesConnector disabled={exports.languageSaving || !canEdit} onChange={(which, value) => void exports.saveDocumentLanguage(which, value)} />}
      onShowChecks={() => showPlannerTab(store, 'checks', 'start')}
      onExport={exports.exportReport}
      {...exports.fileActions}
    />
  )
}
