// The position dialog of a placed unit of the current plan, drawn by the dialog host while the register
// holds it: saving runs the shell's checked move, which commits it as one undo step; the dialog closes on
// success and shows the refusal otherwise. Nothing shows while the plan is not current.
import { open_dialog_of } from '../../session/store/dialogs'
import { useLanguage } from '../kit/useLanguage'
import { PositionDialog } from './editor/PositionDialog'
import { useActivePlan, useActiveProject } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { usePlanStatus } from './usePlanStatus'

export function PositionDialogConnector() {
  useLanguage()
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const current = usePlanStatus() === 'current'
  const unitId = usePlanner((s) => open_dialog_of(s.view, 'position')?.unitId ?? null)
  const placement = current ? plan?.placements.find((p) => p.unitId === unitId) : undefined
  if (!placement) return null
  return (
    <PositionDialog
      key={placement.unitId}
      project={project}
      placement={placement}
      unitSystem={project.unitSystem ?? 'metric'}
      onCancel={store.close_dialog}
      onSave={async (id, values) => {
        const outcome = await store.editor.apply_position(id, values)
        if (outcome.ok) store.close_dialog()
        return outcome
      }}
    />
  )
}
