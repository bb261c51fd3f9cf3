// The toolbar and the distribution controls of the active project, wired to the runs and the history.
import { plan_is_current } from '../../engine/core/fingerprint'
import { activeProjectOf, useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { DistributionControls } from './DistributionControls'
import { project_figures } from './projectFigures'
import { toolbar_rules } from './toolbarRules'
import { Toolbar } from './Toolbar'
import { open_dialog_of } from '../../session/store/dialogs'

export function ToolbarConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const runs = usePlanner((s) => s.runs)
  const simple = usePlanner((s) => s.experience.experience !== 'full')
  const history = usePlanner((s) => s.workspace.histories?.[activeProjectOf(s).id])
  const rules = toolbar_rules({ project, figures: project_figures(project, plan), canEdit, busy: runs.busy, current: plan_is_current(project, plan), simple })
  const personalAiOpen = usePlanner((s) => open_dialog_of(s.view, 'personal-ai') !== null)
  return (
    <Toolbar
      rules={rules}
      lastHistoryNumber={history?.entries.at(-1)?.number ?? null}
      searching={runs.optimising || runs.axleSearching}
      attempts={runs.attempts}
      personalAiOpen={personalAiOpen}
      onFindTransport={() => store.fleet.open_fleet_search()}
      onPallets={() => store.open_dialog({ kind: 'pallets' })}
      onBuildFromScratch={() => void store.editor.begin_manual_build()}
      onPersonalAi={() => (personalAiOpen ? store.close_dialog() : store.open_dialog({ kind: 'personal-ai' }))}
      onHistory={() => store.open_dialog({ kind: 'history' })}
      onImprove={() => store.calculation.optimise_layout()}
      onStopSearch={() => store.calculation.stop_search()}
    />
  )
}

export function DistributionConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const canEdit = useCanEdit()
  return <DistributionControls project={project} disabled={!canEdit} onEdit={(patch) => void store.edit_project(patch)} />
}
