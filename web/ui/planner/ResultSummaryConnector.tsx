// The simple experience's result card of the active project; its exports come in as a slot.
import type { ReactNode } from 'react'
import { plan_display_status } from '../../session/calculation'
import { useActivePlan, useActiveProject } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { project_figures } from './projectFigures'
import { ResultSummary } from './ResultSummary'
import { showPlannerTab } from './showPlannerTab'

export function ResultSummaryConnector({ exports }: { exports?: ReactNode }) {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const runs = usePlanner((s) => s.runs)
  return (
    <ResultSummary
      project={project}
      plan={plan}
      display={plan_display_status(project, plan, runs)}
      figures={project_figures(project, plan)}
      onShowChecks={() => showPlannerTab(store, 'checks', 'start')}
      exports={exports}
    />
  )
}
