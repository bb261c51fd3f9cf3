// The full experience's export menu of the active project, with its own export state.
import { plan_is_current } from '../../engine/core/fingerprint'
import type { UsageTracker } from '../../session/usageTracker'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { DocumentLanguagesConnector } from './DocumentLanguagesConnector'
import { ExportMenu } from './ExportMenu'
import type { ExportPorts } from './exports'
import { useExports } from './useExports'

export function ExportMenuConnector({ tracker, loadReport }: { tracker: UsageTracker | null; loadReport?: ExportPorts['loadReport'] }) {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const exports = useExports(tracker, loadReport)
  const busy = usePlanner((s) => s.runs.busy)
  // Open in the store's view, so that the page's Escape closes it.
  const open = usePlanner((s) => s.view.exportMenuOpen)
  return (
    <ExportMenu
      open={open}
      onOpenChange={store.set_export_menu_open}
      hasCurrentPlan={plan_is_current(project, plan)}
      hasPalletRow={project.cargo.some((row) => row.pallet !== undefined)}
      exporting={exports.exporting}
      progress={exports.progress}
      languageSaving={exports.languageSaving}
      plannerBusy={busy}
      documentLanguages={<DocumentLanguagesConnector disabled={exports.languageSaving || !canEdit} onChange={(which, value) => void exports.saveDocumentLanguage(which, value)} />}
      onExport={exports.exportReport}
      {...exports.fileActions}
    />
  )
}
