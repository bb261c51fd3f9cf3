// The full experience's export menu of the active project.
import { plan_is_current } from '../../engine/core/fingerprint'
import { useActivePlan, useActiveProject } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { DocumentLanguagesConnector } from './DocumentLanguagesConnector'
import { ExportMenu } from './ExportMenu'
import { useExports } from './useExports'

export function ExportMenuConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const exports = useExports()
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
      documentLanguages={<DocumentLanguagesConnector />}
      {...exports.actions}
    />
  )
}
