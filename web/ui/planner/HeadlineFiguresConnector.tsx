// The headline figures of the active project and its stored plan.
import { useActivePlan, useActiveProject } from '../kit/selectors'
import { HeadlineFigures } from './HeadlineFigures'
import { project_figures } from './projectFigures'

export function HeadlineFiguresConnector() {
  const project = useActiveProject()
  const plan = useActivePlan()
  return <HeadlineFigures project={project} plan={plan} figures={project_figures(project, plan)} />
}
