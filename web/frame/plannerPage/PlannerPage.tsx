// The planner page: the start screen on the first run, else the active project in the simple or the full
// layout. The layouts only place the features' connectors; every piece reads the store itself.
import { memo } from 'react'
import { Settings2 } from 'lucide-react'
import { t } from '../../engine/i18n'
import { RunDialogs } from '../../ui/checks/RunDialogs'
import { ExportMenuConnector } from '../../ui/exports/ExportMenuConnector'
import { ResultExportsConnector } from '../../ui/exports/ResultExportsConnector'
import { CalculateAction } from '../../ui/planner/CalculateAction'
import { ExperienceSwitchConnector } from '../../ui/planner/ExperienceSwitchConnector'
import { GuideConnector } from '../../ui/planner/GuideConnector'
import { HeadlineFiguresConnector } from '../../ui/planner/HeadlineFiguresConnector'
import { PlanStatusPill } from '../../ui/planner/PlanStatusPill'
import { ResultSummaryConnector } from '../../ui/planner/ResultSummaryConnector'
import { DistributionConnector, ToolbarConnector } from '../../ui/planner/ToolbarConnector'
import { PlanCardConnector } from '../../ui/plan/PlanCardConnector'
import { UnitIdentifierBadge } from '../../ui/securing/UnitIdentifierBadge'
import { activeProjectOf, useActiveProject, useCanEdit } from '../../ui/kit/selectors'
import { Button } from '../../ui/kit/Button'
import { ProjectUnitSystem } from '../../ui/kit/measurements'
import { IconButton } from '../../ui/kit/IconButton'
import { useCommand } from '../../ui/kit/useCommand'
import { usePlanner } from '../../ui/kit/usePlanner'
import { useLanguage } from '../../ui/kit/useLanguage'
import { project_display_name } from '../../engine/core/projectName'
import { useProjectActions, type ProjectActions } from './projectActions'
import { PreviewTopView } from './layoutPreviews'
import { StartScreen } from './StartScreen'
import { TabbedCard } from './TabbedCard'
import { ADD_ROUTE, ADVANCED, EYEBROW, LOAD_DEMO, NO_NUMBER, OPENING_WORKSPACE, ROUTE_FROM_EMPTY, ROUTE_TO_EMPTY, START_NEW_PROJECT } from './compositionTexts'
import './composition.css'

export interface PlannerPageProps {
  version: string
}

export function ProjectHeading({ full, meta }: { full: boolean; meta?: React.ReactNode }) {
  const project = useActiveProject()
  const settings = useCommand('settings')
  const onOpenSettings = settings.run
  const origin = project.origin ?? ''
  const destination = project.destination ?? ''
  return (
    <div className="planner-heading__title">
      {full ? <p className="eyebrow">{t(EYEBROW)}</p> : null}
      <div className="planner-heading__name">
        <h1>{project_display_name(project.name)}</h1>
        <IconButton label={settings.label} title={settings.hint} disabled={!settings.enabled} onClick={settings.run}>
          <Settings2 size={18} aria-hidden />
        </IconButton>
      </div>
      {full ? (
        <div className="planner-heading__meta">
          <span>{project.reference ? project.reference : t(NO_NUMBER)}</span>
          <button type="button" className="link-button" onClick={onOpenSettings}>
            {origin === '' && destination === '' ? t(ADD_ROUTE) : `${origin || t(ROUTE_FROM_EMPTY)} → ${destination || t(ROUTE_TO_EMPTY)}`}
          </button>
          {meta}
        </div>
      ) : null}
    </div>
  )
}

function ProjectActionsRow({ actions }: { actions: ProjectActions }) {
  const canEdit = useCanEdit()
  return (
    <div className="planner-project-actions">
      <Button size="sm" disabled={!canEdit} onClick={() => void actions.startNewProject()}>
        {t(START_NEW_PROJECT)}
      </Button>
      <Button size="sm" disabled={!canEdit} onClick={() => void actions.loadTrainingProject()}>
        {t(LOAD_DEMO)}
      </Button>
    </div>
  )
}

interface LayoutProps {
  version: string
  tabs: React.ReactNode
  /** "Start a new project" and "Load demo data", above everything else. */
  projectActions: React.ReactNode
}

// The heading takes one band: the project actions sit above the export and calculate actions on the
// right, and the status pill and the experience switch close the meta line, so that the plan beside the
// cargo starts in the upper half of the default window.
function FullLayout({ version, tabs, projectActions }: LayoutProps) {
  return (
    <>
      <header className="planner-heading planner-heading--full">
        <ProjectHeading
          full
          meta={
            <span className="planner-full-meta">
              <PlanStatusPill />
              <ExperienceSwitchConnector />
            </span>
          }
        />
        <div className="planner-heading__side">
          {projectActions}
          <div className="planner-heading__actions">
            <ExportMenuConnector />
            <CalculateAction />
          </div>
        </div>
      </header>
      <HeadlineFiguresConnector />
      <div className="planner-tools">
        <ToolbarConnector />
        <DistributionConnector />
      </div>
      <div className="planner-workspace">
        {tabs}
        <div className="planner-plan">
          <PlanCardConnector notes version={version} unitBadge={UnitIdentifierBadge} />
        </div>
      </div>
    </>
  )
}

function SimpleLayout({ version, tabs, projectActions }: LayoutProps) {
  const planShown = usePlanner((s) => s.runs.busy || s.workspace.plans[activeProjectOf(s).id] !== undefined)
  return (
    <>
      {projectActions}
      <header className="planner-heading">
        <ProjectHeading full={false} />
        <div className="planner-heading__actions">
          <PlanStatusPill />
          <ExperienceSwitchConnector />
        </div>
      </header>
      <GuideConnector />
      {tabs}
      <div className="planner-simple-calculate">
        <CalculateAction />
      </div>
      <ResultSummaryConnector exports={<ResultExportsConnector />} />
      {planShown ? <PlanCardConnector notes={false} version={version} /> : null}
      <details className="planner-advanced">
        <summary>{t(ADVANCED)}</summary>
        <ToolbarConnector />
        <DistributionConnector />
      </details>
    </>
  )
}

// Its own boundary: the frame around it draws again on every save (the save state, the recent projects), the
// page only when what it reads changes. It follows the language itself, as the frame no longer draws it then.
export const PlannerPage = memo(function PlannerPage({ version }: PlannerPageProps) {
  useLanguage()
  const ready = usePlanner((s) => s.recovery.loaded && s.experience.settled)
  const waitsForUser = usePlanner((s) => s.recovery.loaded && (s.recovery.bootstrap === 'unlock' || s.recovery.bootstrap === 'error'))
  const firstRun = usePlanner((s) => s.experience.firstRun)
  const experience = usePlanner((s) => s.experience.experience)
  const full = experience === 'full'
  const actions = useProjectActions()

  if (!ready) {
    // Waiting for the user (a password, a choice about a damaged copy) is not opening: the notice says what to do.
    if (waitsForUser) return null
    return (
      <p className="planner-opening" role="status">
        <span className="spinner" aria-hidden />
        {t(OPENING_WORKSPACE)}
      </p>
    )
  }
  if (firstRun) {
    return (
      <>
        <div className="planner-experience-row">
          <ExperienceSwitchConnector />
        </div>
        <StartScreen actions={actions} />
      </>
    )
  }
  const layout: LayoutProps = {
    version,
    tabs: <TabbedCard />,
    projectActions: <ProjectActionsRow actions={actions} />,
  }
  return (
    <ProjectUnitSystem>
      <div className={full ? 'planner-page planner-page--full' : 'planner-page planner-page--simple'} data-testid="planner-page" data-experience={experience}>
        {full ? <FullLayout {...layout} /> : <SimpleLayout {...layout} />}
        <RunDialogs topView={PreviewTopView} />
      </div>
    </ProjectUnitSystem>
  )
})
