// The layout previews the run dialogs, the layout history and the fleet search show: the checks' preview
// over the plan's top view, and for a fleet candidate its quality figures below it; the fleet dialog and
// the history drawn with them.
import type { Plan, Project } from '../../engine/core/model'
import { HistoryConnector } from '../../ui/checks/HistoryConnector'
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

/** The layout history with its versions' previews, as the dialog host draws it. */
export function HistoryDialog() {
  return <HistoryConnector topView={PreviewTopView} />
}
