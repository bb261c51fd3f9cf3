// The fleet selection dialog while the shell keeps it open, wired to the fleet flow of the runs. The preview
// of the chosen candidate is the page's to draw.
import { plan_is_current } from '../../engine/core/fingerprint'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { FleetSelectionModal, type FleetSelectionModalProps } from './FleetSelectionModal'
import { open_dialog_of } from '../../session/store/dialogs'

export function FleetDialogConnector({ preview }: Pick<FleetSelectionModalProps, 'preview'>) {
  const store = usePlannerStore()
  const open = usePlanner((s) => open_dialog_of(s.view, 'fleet') !== null)
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  if (!open) return null
  return (
    <FleetSelectionModal
      key={project.id}
      project={project}
      plan={plan}
      disabled={!canEdit}
      currentPlanLocked={plan_is_current(project, plan)}
      onApply={(candidate, result) => store.fleet.apply_fleet(candidate, result)}
      onClose={() => store.fleet.close_fleet_search()}
      preview={preview}
    />
  )
}
