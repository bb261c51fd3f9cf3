// Whether the active project's stored plan is current, stale or missing, or a calculation runs.
import { stored_plan_status } from '../../session/calculation'
import { useActivePlan, useActiveProject } from '../kit/selectors'
import { usePlanner } from '../kit/usePlanner'
import type { PlanStatus } from './planCardModel'

export function usePlanStatus(): PlanStatus {
  const project = useActiveProject()
  const plan = useActivePlan()
  const busy = usePlanner((s) => s.runs.calculating)
  return busy ? 'busy' : stored_plan_status(project, plan)
}
