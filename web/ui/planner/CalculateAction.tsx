// The calculate button of the active project, wired to the runs: calculate, or stop the running one.
import { calculate_button } from '../../session/calculation'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { CalculateButton } from './CalculateButton'

export function CalculateAction() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const runs = usePlanner((s) => s.runs)
  return (
    <CalculateButton
      state={calculate_button(project, plan, runs, canEdit)}
      onCalculate={() => store.calculation.calculate_plan(store.active_project())}
      onCancel={() => store.calculation.cancel_run()}
    />
  )
}
