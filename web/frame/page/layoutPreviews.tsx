// The layout previews the run dialogs and the fleet search show: the checks' preview over the plan's top
// view, and for a fleet candidate its quality figures below it; the fleet dialog drawn with them.
import type { Plan, Project } from '../../engine/core/model'
import { LayoutPreview, type TopViewProps } from '../../ui/checks/LayoutPreview'
import { QualityPanel } from '../../ui/checks/QualityPanel'
import { FleetDialogConnector } from '../../ui/fleet/FleetDialogConnector'
import { PlanView } from '../../ui/kit/PlanView'

const noSelection = () => {}

export function PreviewTopView(props: TopViewProps) {
  return <PlanView {...props} selected={null} onSelect={noSelection} labels={false} />
}

export function fleetCandidatePreview(project: Project, plan: Plan) {
  return (
    <>
      <LayoutPreview project={project} plan={plan} topView={PreviewTopView} />
      <QualityPanel project={project} plan={plan} />
    </>
  )
}

/** The fleet selection dialog with its candidates' previews, as the dialog host draws it. */
export function FleetDialog() {
  return <FleetDialogConnector preview={fleetCandidatePreview} />
}
