// The planner page's exports as store intents: the three PDF reports, drawn by the report modules the
// start-up's port loads on first use and delivered through the workspace's file port (downloaded where
// the host has no save dialog), the project and cargo files, and the document languages of the active
// project; one report or language save at a time. A report counts for the page load's usage tracker only
// while the planner page shows one of its export surfaces.
import { plan_is_current } from '../../engine/core/fingerprint'
import type { Project } from '../../engine/core/model'
import { LANGUAGES } from '../../engine/i18n'
import { export_cargo_csv, type ExportFile } from '../../engine/io/cargoCsv'
import { project_file_blob, project_file_name } from '../../engine/io/projectFile'
import { report_branding } from '../../engine/workspace/companyProfile'
import { GENERAL_ERROR } from '../../host/services/errorMessage'
import type { OperationOutcome } from '../../host/services/outcomes'
import type { Workspace } from '../../engine/workspace'
import type { LanguageCode } from '../../engine/i18n'
import { export_blob as export_blob_through, export_file as export_file_through, type BlobExporter } from '../files/exportOutcome'
import type { PdfDocument } from '../files/fileOperations'
import { activeOf } from '../shared/activeProject'
import type { UsageTracker } from '../usage/usageTracker'
import { document_language_patch, type DocumentLanguageField } from './documentLanguages'
import { run_file_export, run_report_export, type ExportProgress, type ExportResult, type ReportDelivery, type ReportKind, type ReportRenderer } from './reportExports'

/** The report modules, loaded on demand; where they cannot be loaded nothing is made. */
export interface ReportPort {
  /** The renderer of a report kind that hands its document to `deliver`. */
  load(kind: ReportKind, deliver: ReportDelivery): Promise<ReportRenderer | null | undefined>
  /** Hands a document to the browser as a download, where the host has no save dialog. */
  download?(document: PdfDocument, fileName: string): Promise<OperationOutcome>
}

export interface ExportsState {
  /** The report being made, from the request until its save dialog or download has answered. */
  making: ReportKind | null
  /** The instructions export's progress while it reports one. */
  progress: ExportProgress | null
  /** The file name the finished report is being saved under. */
  saving: string | null
  /** A document language is being saved. */
  languageSaving: boolean
  /** A PDF report is being made: one at a time, and the menu's "Export PDF" waits for it. */
  exporting: boolean
}

export const IDLE_EXPORTS: ExportsState = { making: null, progress: null, saving: null, languageSaving: false, exporting: false }

/** What the exports read and change of the store, as the store hands it to them. */
export interface ExportsStore {
  /** The exports' slice, read afresh and replaced as a whole. */
  state(): ExportsState
  publish(state: ExportsState): void
  /** The last adopted workspace (the synchronous mirror). */
  workspace(): Workspace
  language(): LanguageCode
  /** A calculation or a search runs. */
  plannerBusy(): boolean
  /** The planner page shows an export surface (the export menu or the result's exports). */
  surfaceShown(): boolean
  can_edit(): boolean
  now(): number
  notify(text: string, params?: Record<string, string | number>): void
  /** The workspace controller's file port. */
  files: BlobExporter
}

export interface ExportsDeps {
  core: ExportsStore
  reports: ReportPort | null
  /** Stores the project without a history entry; the plan stays. */
  persist_project: (project: Project) => Promise<boolean>
  /** The page load's first-run tracker. */
  usage: UsageTracker
}

export function createExports({ core, reports, persist_project, usage }: ExportsDeps) {
  const exportsState = () => core.state()
  const setExports = (patch: Partial<ExportsState>) => core.publish({ ...exportsState(), ...patch })
  const active = () => activeOf(core.workspace())
  const notify = (text: string) => core.notify(text)

  const export_blob = (blob: Blob, fileName: string) => export_blob_through(core.files, blob, fileName)
  const export_file = (file: ExportFile) => export_file_through(core.files, file)

  const deliver: ReportDelivery = async (document, fileName) => {
    // Says which document the save dialog that opens now is for.
    setExports({ saving: fileName })
    const outcome = await export_file({ fileName, mediaType: 'application/pdf', data: new Uint8Array(document.output('arraybuffer')) })
    if (outcome.status !== 'error' || outcome.code !== 'unsupported' || !reports?.download) return outcome
    return reports.download(document, fileName)
  }

  function export_report(kind: ReportKind): Promise<ExportResult> {
    const tracker = core.surfaceShown() ? usage : null
    const project = active()
    const plan = core.workspace().plans[project.id]
    return run_report_export(
      kind,
      {
        project,
        currentPlan: plan_is_current(project, plan) ? plan : undefined,
        uiLanguage: core.language(),
        branding: report_branding(core.workspace().branding),
        exporting: exportsState().exporting,
        languageSaving: exportsState().languageSaving,
        plannerBusy: core.plannerBusy(),
      },
      {
        loadReport: async (which) => (reports ? reports.load(which, deliver) : null),
        notify: (text, params) => core.notify(text, params),
        usage: (name) => tracker?.emit(name),
        pdfSucceeded: () => tracker?.handle_for(project.id)?.pdfSucceeded(),
        setExporting: (running) => {
          setExports({ making: running ? kind : null, saving: null, exporting: running })
        },
        setProgress: (progress) => setExports({ progress }),
      },
    )
  }

  return {
    export_report,
    /** The native menu's "Export PDF" and its shortcut: the loading instructions, from whichever page is shown. */
    export_instructions(): Promise<ExportResult> {
      return export_report('instructions')
    },
    async save_document_language(which: DocumentLanguageField, value: string): Promise<void> {
      if (exportsState().languageSaving || !core.can_edit()) return
      const project = active()
      const patch = document_language_patch(project, which, value, LANGUAGES.map((l) => l.code), new Date(core.now()))
      if (!patch) return
      setExports({ languageSaving: true })
      try {
        // A member the patch sets to undefined is removed, as the stored JSON would drop it.
        await persist_project(JSON.parse(JSON.stringify({ ...project, ...patch })) as typeof project)
      } finally {
        setExports({ languageSaving: false })
      }
    },
    /** A project (the active one unless named) with its current plan and history, as a project file. */
    export_project(project: Project = active()): Promise<OperationOutcome> {
      const workspace = core.workspace()
      let blob: Blob
      try {
        blob = project_file_blob(project, workspace.plans[project.id], workspace.histories?.[project.id])
      } catch (error) {
        core.notify(error instanceof Error && error.message ? error.message : GENERAL_ERROR)
        return Promise.resolve({ status: 'error', code: 'internal' })
      }
      return run_file_export(() => export_blob(blob, project_file_name(project)), notify)
    },
    /** A finished file (a cargo table, a template) through the file port, its outcome shown as a notice. */
    export_file(file: ExportFile): Promise<OperationOutcome> {
      return run_file_export(() => export_file(file), notify)
    },
    export_cargo_csv(): Promise<OperationOutcome> {
      return run_file_export(() => export_file(export_cargo_csv(active().cargo)), notify)
    },
  }
}

export type Exports = ReturnType<typeof createExports>
