// The status pill of the active project's stored plan.
import { plan_is_current } from '../../engine/core/fingerprint'
import { useActivePlan, useActiveProject } from '../kit/selectors'
import { usePlanner } from '../kit/usePlanner'
import { manual_build_waiting } from './pillState'
import { StatusPill } from './StatusPill'

export function PlanStatusPill() {
  const project = useActiveProject()
  const plan = useActivePlan()
  const calculating = usePlanner((s) => s.runs.calculating)
  return <StatusPill busy={calculating} current={plan_is_current(project, plan)} manual={manual_build_waiting(plan)} />
}
