// The planner page: the start screen on the first run, else the active project in the simple or the full
// experience, with the dialogs the runs and the toolbar open.
import { Suspense, lazy, useCallback, useEffect, useMemo, useState } from 'react'
import { Settings2 } from 'lucide-react'
import { export_cargo_csv } from '../../engine/io/cargoCsv'
import { LANGUAGES, t } from '../../engine/i18n'
import { useLanguage } from '../../engine/i18n/react'
import { plan_is_current } from '../../engine/core/fingerprint'
import { calculate_button as calculateButtonState, plan_display_status } from '../../session/calculation'
import { CalculateButton } from '../../ui/page/CalculateButton'
import { DistributionControls } from '../../ui/page/DistributionControls'
import { DocumentLanguages } from '../../ui/page/DocumentLanguages'
import { ExperienceSwitch } from '../../ui/page/ExperienceSwitch'
import { ExportMenu } from '../../ui/page/ExportMenu'
import { Guide, ShowTipsButton } from '../../ui/page/Guide'
import { HeadlineFigures } from '../../ui/page/HeadlineFigures'
import { ResultSummary } from '../../ui/page/ResultSummary'
import { StatusPill } from '../../ui/page/StatusPill'
import { Toolbar } from '../../ui/page/Toolbar'
import { document_label, document_language_patch, guide_step, project_figures, toolbar_rules } from '../../ui/page/figures'
import { run_file_export, run_report_export, type ExportProgress, type ReportKind } from '../../ui/page/exports'
import { EXPORT_ITEMS } from '../../ui/page/texts'
import { report_branding } from '../../engine/workspace/companyProfile'
import type { UsageTracker } from '../../session/usageTracker'
import { transportOpened } from './TabbedCard'
import type { LayoutHistory } from '../../engine/workspace/history'
import { AxleBalanceReview, HistoryDialog, OptimisationReview } from '../../ui/checks'
import { stored_plan_status } from '../../session/calculation'
import { usePlanner, usePlannerStore } from '../../ui/kit/usePlanner'
import { activeProjectOf, useActivePlan, useActiveProject, useCanEdit } from '../../ui/kit/selectors'
import { PlanArea } from './PlanArea'
import { useProjectActions } from './projectActions'
import { StartScreen } from './StartScreen'
import { TabbedCard } from './TabbedCard'
import { ADD_ROUTE, ADVANCED, EYEBROW, LOAD_DEMO, NO_NUMBER, OPENING_WORKSPACE, PROJECT_SETTINGS, ROUTE_FROM_EMPTY, ROUTE_TO_EMPTY, START_NEW_PROJECT } from './compositionTexts'
import { NOT_AVAILABLE_YET } from '../texts'
import { MENU_EXPORT_PDF_EVENT, OPEN_CLOUD_EVENT } from '../desktopMenu'
import { useProjectFiles } from './projectFiles'
import { getDesktopBridge } from '../../host/bridge/install'
import { export_pdf_document, type ExportResult } from '../../session/files/fileOperations'
import type { OperationOutcome } from '../../host/services/outcomes'
import { request_cargo } from './projectActions'
import './composition.css'

const CompanyProfileDialog = lazy(() => import('../../ui/company/CompanyProfileDialog'))

export interface PlannerPageProps {
  version: string
  onOpenSettings: () => void
  onOpenExternal: (url: string) => void
  /** The first-run usage tracker of this page load; null where none runs. */
  tracker: UsageTracker | null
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
  return (
    <CalculateButton
      state={calculateButtonState(project, plan, runs, canEdit)}
      onCalculate={() => store.calculations.calculate_plan(store.getActiveProject())}
      onCancel={() => store.calculations.cancel_run()}
    />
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

/** The report modules load with the first report; the document is saved through the host's save dialog. */
async function load_report(kind: ReportKind) {
  const [{ report_renderer }, { download_pdf }] = await Promise.all([import('../../ui/reports/reports'), import('../../ui/reports/pdfDownload')])
  const bridge = getDesktopBridge()
  return report_renderer(kind, (document, name) => (bridge ? export_pdf_document(bridge, document, name).then(export_outcome) : download_pdf(document, name)))
}

function export_outcome(result: ExportResult): OperationOutcome {
  if (result.status === 'saved') return { status: 'ok', delivery: 'durable' }
  if (result.status === 'cancelled') return { status: 'cancelled' }
  return { status: 'error', code: result.error.code }
}

/** The export state the page root holds: one export or language save at a time. */
function useExports(tracker: UsageTracker | null, openCompanyProfile: () => void) {
  const store = usePlannerStore()
  const files = useProjectFiles()
  const [exporting, setExporting] = useState(false)
  const [progress, setProgress] = useState<ExportProgress | null>(null)
  const [languageSaving, setLanguageSaving] = useState(false)

  const exportReport = useCallback(
    (kind: ReportKind) => {
      const project = store.getActiveProject()
      const plan = store.getWorkspace().plans[project.id]
      const currentPlan = plan_is_current(project, plan) ? plan : undefined
      void run_report_export(
        kind,
        { project, currentPlan, uiLanguage: store.getState().preferences.language, branding: report_branding(store.getWorkspace().branding), exporting, languageSaving },
        {
          loadReport: load_report,
          notify: (text, params) => store.notify(text, params),
          usage: (name) => tracker?.emit(name),
          pdfSucceeded: () => tracker?.handleFor(project.id)?.pdfSucceeded(),
          setExporting,
          setProgress,
        },
      )
    },
    [store, tracker, exporting, languageSaving],
  )

  const saveDocumentLanguage = useCallback(
    async (which: 'primary' | 'secondary', value: string) => {
      if (languageSaving || !store.can_edit()) return
      const project = store.getActiveProject()
      const patch = document_language_patch(project, which, value, LANGUAGES.map((l) => l.code), new Date(store.now()))
      if (!patch) return
      setLanguageSaving(true)
      try {
        // A member the patch sets to undefined is removed, as the stored JSON would drop it.
        await store.persist_project(JSON.parse(JSON.stringify({ ...project, ...patch })) as typeof project)
      } finally {
        setLanguageSaving(false)
      }
    },
    [store, languageSaving],
  )

  const fileActions = {
    onShare: () => {
      window.dispatchEvent(new CustomEvent(OPEN_CLOUD_EVENT, { detail: { reason: EXPORT_ITEMS.shareNeedsCloud } }))
      store.notify(EXPORT_ITEMS.shareNeedsCloud)
    },
    onCompanyProfile: openCompanyProfile,
    onProjectJson: () => files.downloadProject(store.getActiveProject()),
    onCargoCsv: () => void run_file_export(() => files.exportFile(export_cargo_csv(store.getActiveProject().cargo)), (text) => store.notify(text)),
  }
  return { exporting, progress, languageSaving, exportReport, saveDocumentLanguage, fileActions }
}

function DocumentLanguageSelects({ disabled, onChange }: { disabled: boolean; onChange: (which: 'primary' | 'secondary', value: string) => void }) {
  const project = useActiveProject()
  return <DocumentLanguages project={project} languages={LANGUAGES} disabled={disabled} onChange={onChange} />
}

export function PlannerPage({ version, onOpenSettings, onOpenExternal, tracker }: PlannerPageProps) {
  const language = useLanguage()
  const store = usePlannerStore()
  const ready = usePlanner((s) => s.recovery.loaded && s.experience.settled)
  const firstRun = usePlanner((s) => s.experience.firstRun)
  const experience = usePlanner((s) => s.experience.experience)
  const full = experience === 'full'
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const runs = usePlanner((s) => s.runs)
  const guideHidden = usePlanner((s) => s.view.guideHidden)
  const tab = usePlanner((s) => s.preferences.tab ?? 'cargo')
  const history = usePlanner((s) => s.workspace.histories?.[activeProjectOf(s).id]) as LayoutHistory | undefined
  const trackerHooks = useMemo(() => (tracker ? { trackerStart: (id: string) => void tracker.start(id), trackerStop: () => tracker.stop() } : undefined), [tracker])
  const actions = useProjectActions(trackerHooks)
  const [profileOpen, setProfileOpen] = useState(false)
  const exports = useExports(tracker, () => setProfileOpen(true))
  const [historyOpen, setHistoryOpen] = useState(false)
  const [menuOpen, setMenuOpen] = useState(false)

  const exportInstructions = exports.exportReport
  useEffect(() => {
    const run = () => exportInstructions('instructions')
    window.addEventListener(MENU_EXPORT_PDF_EVENT, run)
    return () => window.removeEventListener(MENU_EXPORT_PDF_EVENT, run)
  }, [exportInstructions])

  useEffect(() => {
    const keydown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || store.getState().preferences.editorOpen) return
      setMenuOpen(false)
      store.setView({ selection: null, selectedRow: null })
    }
    window.addEventListener('keydown', keydown)
    return () => window.removeEventListener('keydown', keydown)
  }, [store])

  if (!ready) {
    return (
      <p className="planner-opening" role="status">
        <span className="spinner" aria-hidden />
        {t(OPENING_WORKSPACE)}
      </p>
    )
  }
  const switchExperience = <ExperienceSwitch experience={experience} onChange={(next) => store.setPreferences({ plannerExperience: next })} />
  const firstCargo = () => tracker?.handleFor(store.getActiveProject().id)?.cargoAdded()
  const stopTracker = () => tracker?.stop()
  if (firstRun) {
    return (
      <>
        <div className="planner-experience-row">{switchExperience}</div>
        <StartScreen actions={actions} onFirstCargo={firstCargo} onImportClosed={stopTracker} />
      </>
    )
  }

  const figures = project_figures(project, plan)
  const current = plan_is_current(project, plan)
  const display = plan_display_status(project, plan, runs)
  const hasPalletRow = project.cargo.some((row) => row.pallet !== undefined)
  const rules = toolbar_rules({ project, figures, canEdit, busy: runs.busy, current, simple: !full })
  const searching = runs.optimising || runs.axleSearching
  const languagesSelects = <DocumentLanguageSelects disabled={exports.languageSaving || !canEdit} onChange={(which, value) => void exports.saveDocumentLanguage(which, value)} />
  const lastHistoryNumber = history?.entries.at(-1)?.number ?? null
  const toolbar = (
    <Toolbar
      rules={rules}
      lastHistoryNumber={lastHistoryNumber}
      searching={searching}
      attempts={runs.attempts}
      personalAiOpen={false}
      onFindTransport={() => store.notify(NOT_AVAILABLE_YET)}
      onPallets={() => store.notify(NOT_AVAILABLE_YET)}
      onBuildFromScratch={() => void store.calculations.begin_manual_build()}
      onPersonalAi={() => store.notify(NOT_AVAILABLE_YET)}
      onHistory={() => setHistoryOpen(true)}
      onImprove={() => store.calculations.optimise_layout()}
      onStopSearch={() => store.calculations.stop_search()}
    />
  )
  const distribution = <DistributionControls project={project} disabled={!canEdit} onEdit={(patch) => void store.edit_project(patch)} />
  const tabs = <TabbedCard onOpenExternal={onOpenExternal} onFirstCargo={firstCargo} onDialogClose={stopTracker} />
  const step = guide_step(figures, current, transportOpened.has(project.id) || tab === 'equipment')

  return (
    <div className={full ? 'planner-page planner-page--full' : 'planner-page planner-page--simple'} data-testid="planner-page" data-experience={experience}>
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
          {full ? null : <StatusPill busy={runs.calculating} current={current} />}
          {full ? null : switchExperience}
          {full ? (
            <>
              <ExportMenu
                open={menuOpen}
                onOpenChange={setMenuOpen}
                hasCurrentPlan={current}
                hasPalletRow={hasPalletRow}
                exporting={exports.exporting}
                progress={exports.progress}
                languageSaving={exports.languageSaving}
                documentLanguages={languagesSelects}
                onExport={exports.exportReport}
                {...exports.fileActions}
              />
              <CalculateAction />
            </>
          ) : null}
        </div>
      </header>
      {full ? (
        <>
          <div className="planner-full-meta">
            <StatusPill busy={runs.calculating} current={current} />
            {switchExperience}
          </div>
          <HeadlineFigures project={project} plan={plan} figures={figures} />
          <div className="planner-tools">
            {toolbar}
            {distribution}
          </div>
          <div className="planner-workspace">
            {tabs}
            <div className="planner-plan">
              <PlanArea notes version={version} />
            </div>
          </div>
        </>
      ) : (
        <>
          {guideHidden ? (
            <ShowTipsButton onShow={() => store.setView({ guideHidden: false })} />
          ) : (
            <Guide
              step={step}
              calculating={runs.calculating}
              busy={runs.busy}
              onCargo={() => (project.cargo.length === 0 ? request_cargo(store, 'new-row') : showTab(store, 'cargo'))}
              onTransport={() => showTab(store, 'equipment')}
              onCalculate={() => store.calculations.calculate_plan(store.getActiveProject())}
              onHide={() => store.setView({ guideHidden: true })}
            />
          )}
          {tabs}
          <div className="planner-simple-calculate">
            <CalculateAction />
          </div>
          <ResultSummary
            project={project}
            plan={plan}
            display={display}
            figures={figures}
            hasPalletRow={hasPalletRow}
            exporting={exports.exporting}
            languageSaving={exports.languageSaving}
            documentLabel={document_label(project, language)}
            documentLanguages={languagesSelects}
            onShowChecks={() => showTab(store, 'checks', 'start')}
            onExport={exports.exportReport}
            {...exports.fileActions}
          />
          {runs.busy || plan !== undefined ? <PlanArea notes={false} version={version} /> : null}
          <details className="planner-advanced">
            <summary>{t(ADVANCED)}</summary>
            {toolbar}
            {distribution}
          </details>
        </>
      )}
      <RunDialogs historyOpen={historyOpen} onCloseHistory={() => setHistoryOpen(false)} />
      {profileOpen ? (
        <Suspense fallback={null}>
          <CompanyProfileDialog
            branding={store.getWorkspace().branding}
            canEdit={canEdit}
            onSave={(profile) => store.persist_workspace({ ...store.getWorkspace(), branding: profile })}
            onClose={() => setProfileOpen(false)}
            onNotice={(text) => store.notify(text)}
          />
        </Suspense>
      ) : null}
    </div>
  )
}

/** Opens a tab of the card and scrolls the card into view. */
function showTab(store: ReturnType<typeof usePlannerStore>, tab: 'cargo' | 'equipment' | 'checks', block: ScrollLogicalPosition = 'nearest'): void {
  store.setPreferences({ tab })
  document.getElementById('planner-tabs')?.scrollIntoView?.({ block })
}
