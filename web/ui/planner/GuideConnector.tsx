// The simple experience's guide of the active project, or the button that shows it again.
import { plan_is_current } from '../../engine/core/fingerprint'
import { activeProjectOf, useActivePlan, useActiveProject } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { guide_step } from './guideSteps'
import { project_figures } from './projectFigures'
import { Guide, ShowTipsButton } from './Guide'
import { showPlannerTab } from './showPlannerTab'

export function GuideConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const runs = usePlanner((s) => s.runs)
  const hidden = usePlanner((s) => s.view.guideHidden)
  const transportSeen = usePlanner((s) => s.view.transportOpened.includes(activeProjectOf(s).id) || s.preferences.tab === 'equipment')
  if (hidden) return <ShowTipsButton onShow={() => store.set_guide_hidden(false)} />
  return (
    <Guide
      step={guide_step(project_figures(project, plan), plan_is_current(project, plan), transportSeen)}
      calculating={runs.calculating}
      busy={runs.busy}
      onCargo={() => (project.cargo.length === 0 ? store.open_cargo_form() : showPlannerTab(store, 'cargo'))}
      onTransport={() => showPlannerTab(store, 'equipment')}
      onCalculate={() => store.calculation.calculate_plan(store.active_project())}
      onHide={() => store.set_guide_hidden(true)}
    />
  )
}
