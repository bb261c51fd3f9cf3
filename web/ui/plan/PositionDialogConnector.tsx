// The position dialog of a placed unit of the current plan: saving runs the shell's checked move, which
// commits it as one undo step; the dialog closes on success and shows the refusal otherwise.
import type { Plan } from '../../engine/core/model'
import { useLanguage } from '../kit/useLanguage'
import { PositionDialog } from './editor/PositionDialog'
import { useActiveProject } from '../kit/selectors'
import { usePlannerStore } from '../kit/usePlanner'

export function PositionDialogConnector({ plan, unitId }: { plan: Plan; unitId: string }) {
  useLanguage()
  const store = usePlannerStore()
  const project = useActiveProject()
  const placement = plan.placements.find((p) => p.unitId === unitId)
  if (!placement) return null
  return (
    <PositionDialog
      key={unitId}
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
