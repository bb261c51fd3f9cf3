// The planner page: the start screen on the first run, else the active project in the simple or the full
// experience, with the dialogs the runs and the toolbar open.
import { useState } from 'react'
import { Settings2 } from 'lucide-react'
import { t } from '../../i18n'
import { useLanguage } from '../../i18n/react'
import type { LayoutHistory } from '../../../workspace/history'
import { AxleBalanceReview, HistoryDialog, OptimisationReview } from '../checks'
import { calculate_button, stored_plan_status } from '../state/calculation'
import { usePlanner, usePlannerStore } from '../state/usePlanner'
import { useActivePlan, useActiveProject, useCanEdit } from '../root/selectors'
import { PlanArea } from './PlanArea'
import { useProjectActions } from './projectActions'
import { StartScreen } from './StartScreen'
import { TabbedCard } from './TabbedCard'
import { ADD_ROUTE, EYEBROW, LOAD_DEMO, NO_NUMBER, OPENING_WORKSPACE, PROJECT_SETTINGS, ROUTE_FROM_EMPTY, ROUTE_TO_EMPTY, START_NEW_PROJECT } from './compositionTexts'
import './composition.css'

export interface PlannerPageProps {
  version: string
  onOpenSettings: () => void
  onOpenExternal: (url: string) => void
}

function RunDialogs({ historyOpen, onCloseHistory }: { historyOpen: boolean; onCloseHistory: () => void }) {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const runs = usePlanner((s) => s.runs)
  const history = usePlanner((s) => s.workspace.histories?.[project.id]) as LayoutHistory | undefined
  const current = stored_plan_status(project, plan) === 'current' ? plan : undefined
  return (
    <>
      {runs.optimisation ? (
        <OptimisationReview
          project={project}
          plan={current}
          reply={runs.optimisation.reply}
          attempts={runs.attempts}
          searching={runs.optimising}
          canEdit={canEdit}
          onAccept={(id) => void store.calculations.accept_improvement({ id })}
          onReject={() => store.calculations.clear_results()}
          onStop={() => store.calculations.stop_search()}
        />
      ) : null}
      {runs.axleBalance ? (
        <AxleBalanceReview
          reply={runs.axleBalance.reply}
          attempts={runs.attempts}
          searching={runs.axleSearching}
          canEdit={canEdit}
          onAccept={() => {
            const candidate = runs.axleBalance?.reply.candidates[0]
            if (candidate) void store.calculations.accept_axle_balance(candidate)
          }}
          onReject={() => store.calculations.clear_results()}
          onStop={() => store.calculations.stop_search()}
        />
      ) : null}
      {historyOpen ? (
        <HistoryDialog
          history={history}
          locked={runs.busy || !canEdit}
          onRestore={(id) => {
            void store.restore_history_version(id).then((done) => done && onCloseHistory())
          }}
          onAnchor={(id) => void store.anchor_history_version(id)}
          onClose={onCloseHistory}
        />
      ) : null}
    </>
  )
}

function CalculateAction() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const runs = usePlanner((s) => s.runs)
  const button = calculate_button(project, plan, runs, canEdit)
  return (
    <button
      type="button"
      className="button button--primary planner-calculate"
      disabled={button.disabled}
      onClick={() => (button.action === 'cancel' ? store.calculations.cancel_run() : store.calculations.calculate_plan(store.getActiveProject()))}
    >
      {t(button.label)}
    </button>
  )
}

function ProjectHeading({ full, onOpenSettings }: { full: boolean; onOpenSettings: () => void }) {
  const project = useActiveProject()
  const origin = project.origin ?? ''
  const destination = project.destination ?? ''
  return (
    <div className="planner-heading__title">
      {full ? <p className="eyebrow">{t(EYEBROW)}</p> : null}
      <div className="planner-heading__name">
        <h1>{project.name}</h1>
        <button type="button" className="button button--ghost button--icon" aria-label={t(PROJECT_SETTINGS)} title={t(PROJECT_SETTINGS)} onClick={onOpenSettings}>
          <Settings2 size={18} aria-hidden />
        </button>
      </div>
      {full ? (
        <p className="planner-heading__meta">
          <span>{project.reference ? project.reference : t(NO_NUMBER)}</span>
          <button type="button" className="link-button" onClick={onOpenSettings}>
            {origin === '' && destination === '' ? t(ADD_ROUTE) : `${origin || t(ROUTE_FROM_EMPTY)} → ${destination || t(ROUTE_TO_EMPTY)}`}
          </button>
        </p>
      ) : null}
    </div>
  )
}

export function PlannerPage({ version, onOpenSettings, onOpenExternal }: PlannerPageProps) {
  useLanguage()
  const store = usePlannerStore()
  const ready = usePlanner((s) => s.recovery.loaded && s.experience.settled)
  const firstRun = usePlanner((s) => s.experience.firstRun)
  const full = usePlanner((s) => s.experience.experience === 'full')
  const planShown = usePlanner((s) => s.runs.busy || s.workspace.plans[s.workspace.activeId] !== undefined)
  const actions = useProjectActions()
  const [historyOpen, setHistoryOpen] = useState(false)
  if (!ready) {
    return (
      <p className="planner-opening" role="status">
        <span className="spinner" aria-hidden />
        {t(OPENING_WORKSPACE)}
      </p>
    )
  }
  if (firstRun) return <StartScreen actions={actions} onFirstCargo={() => {}} onImportClosed={() => {}} />
  const canEdit = store.can_edit()
  return (
    <div className={full ? 'planner-page planner-page--full' : 'planner-page planner-page--simple'} data-testid="planner-page" data-experience={full ? 'full' : 'simple'}>
      <div className="planner-project-actions">
        <button type="button" className="button" disabled={!canEdit} onClick={() => void actions.startNewProject()}>
          {t(START_NEW_PROJECT)}
        </button>
        <button type="button" className="button" disabled={!canEdit} onClick={() => void actions.loadTrainingProject()}>
          {t(LOAD_DEMO)}
        </button>
      </div>
      <header className="planner-heading">
        <ProjectHeading full={full} onOpenSettings={onOpenSettings} />
        <div className="planner-heading__actions">
          <CalculateAction />
        </div>
      </header>
      {full ? (
        <div className="planner-workspace">
          <TabbedCard onOpenExternal={onOpenExternal} onFirstCargo={() => {}} onDialogClose={() => {}} />
          <div className="planner-plan">
            <PlanArea notes version={version} />
          </div>
        </div>
      ) : (
        <>
          <TabbedCard onOpenExternal={onOpenExternal} onFirstCargo={() => {}} onDialogClose={() => {}} />
          {planShown ? <PlanArea notes={false} version={version} /> : null}
        </>
      )}
      <RunDialogs historyOpen={historyOpen} onCloseHistory={() => setHistoryOpen(false)} />
    </div>
  )
}
