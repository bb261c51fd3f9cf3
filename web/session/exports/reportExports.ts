// Runs the page's exports: the three PDF reports, loaded on first use through a port, and the notice
// each outcome gives. A report that cannot be loaded, throws or answers with something that is not an
// operation outcome is a failure: the user never reads that a document was made when none was.
import type { Plan, Project } from '../../engine/core/model'
import { document_language } from '../../engine/core/records'
import type { LanguageCode } from '../../engine/i18n/languages'
import { operationNotice, type OperationOutcome } from '../../host/services/outcomes'
import { report_allowed } from './reportRule'
import type { PdfDocument } from '../files/fileOperations'
import { EXPORT_RESULTS } from './exportTexts'

export type ReportKind = 'loadingPlan' | 'instructions' | 'palletLabels'

export interface ExportProgress {
  completed: number
  total: number
}

export interface ReportRequest {
  project: Project
  plan: Plan | undefined
  language: LanguageCode
  options: { branding: unknown }
  /** Only the loading instructions report their progress. */
  onProgress?: (progress: ExportProgress) => void
}

/** A loaded report module's entry: draws the document and delivers it to the user. */
export type ReportRenderer = (request: ReportRequest) => Promise<unknown>

/** Saves or downloads a finished document under a file name. */
export type ReportDelivery = (document: PdfDocument, fileName: string) => Promise<OperationOutcome>

export interface ExportPorts {
  /** Loads the report module on demand; nothing when it is not available. */
  loadReport: (kind: ReportKind) => Promise<ReportRenderer | null | undefined>
  notify: (text: string, params?: Record<string, string | number>) => void
  /** A usage event through the event gate. */
  usage: (name: string) => void
  /** Tells the first-run tracker that a loading plan or instructions PDF succeeded. */
  pdfSucceeded: () => void
  setExporting: (running: boolean) => void
  setProgress: (progress: ExportProgress | null) => void
}

export interface ExportContext {
  project: Project
  /** The current plan, absent when the stored plan is stale or missing. */
  currentPlan: Plan | undefined
  uiLanguage: LanguageCode
  branding: unknown
  exporting: boolean
  languageSaving: boolean
  /** A calculation or search runs. */
  plannerBusy: boolean
}

interface ReportTexts {
  download: string
  failure: string
  event?: string
  needsPlan: boolean
}

const REPORTS: Readonly<Record<ReportKind, ReportTexts>> = {
  loadingPlan: { download: EXPORT_RESULTS.pdfDownloaded, failure: EXPORT_RESULTS.pdfFailed, event: 'pdf_exported', needsPlan: true },
  instructions: { download: EXPORT_RESULTS.instructionsDownloaded, failure: EXPORT_RESULTS.instructionsFailed, event: 'instruction_exported', needsPlan: true },
  palletLabels: { download: EXPORT_RESULTS.labelsDownloaded, failure: EXPORT_RESULTS.labelsFailed, needsPlan: false },
}

/** Whether the export may start now. */
function export_allowed(kind: ReportKind, context: Pick<ExportContext, 'currentPlan' | 'exporting' | 'languageSaving' | 'plannerBusy'>): boolean {
  const { exporting, languageSaving, plannerBusy } = context
  return report_allowed({ needsPlan: REPORTS[kind].needsPlan, hasCurrentPlan: context.currentPlan !== undefined, exporting, languageSaving, plannerBusy })
}

function as_outcome(value: unknown): OperationOutcome | null {
  if (!value || typeof value !== 'object') return null
  const v = value as { status?: unknown; delivery?: unknown; code?: unknown }
  if (v.status === 'cancelled') return { status: 'cancelled' }
  if (v.status === 'ok' && (v.delivery === 'durable' || v.delivery === 'download')) return { status: 'ok', delivery: v.delivery }
  if (v.status === 'error') return { status: 'error', code: typeof v.code === 'string' ? v.code : 'internal' }
  return null
}

type ReportNotice = { text: string; params?: Record<string, string>; tone: 'success' | 'info' | 'error' } | null

/** The characters a finished report could not draw, as its renderer names them beside the outcome. */
function undrawn_of(value: unknown): string[] {
  const list = value && typeof value === 'object' ? (value as { undrawn?: unknown }).undrawn : undefined
  return Array.isArray(list) ? list.filter((c): c is string => typeof c === 'string') : []
}

/** At most a dozen characters are named; the notice is one line. */
const NAMED_CHARACTERS = 12

/** The notice of a report's outcome; null when the user cancelled. A document made with characters it could not show says so with its success. */
function report_notice(kind: ReportKind, outcome: OperationOutcome, undrawn: readonly string[] = []): ReportNotice {
  if (outcome.status === 'cancelled') return null
  if (outcome.status === 'error') {
    const mapped = operationNotice('exportPdf', outcome)
    return { text: mapped.message ?? REPORTS[kind].failure, tone: 'error' }
  }
  if (undrawn.length > 0) {
    const named = undrawn.slice(0, NAMED_CHARACTERS).join(' ') + (undrawn.length > NAMED_CHARACTERS ? ' …' : '')
    return { text: outcome.delivery === 'download' ? EXPORT_RESULTS.downloadedWithGaps : EXPORT_RESULTS.savedWithGaps, params: { p0: named }, tone: 'info' }
  }
  return outcome.delivery === 'download' ? { text: REPORTS[kind].download, tone: 'info' } : { text: EXPORT_RESULTS.pdfSaved, tone: 'success' }
}

function thrown_text(kind: ReportKind, error: unknown): string {
  const message = error instanceof Error ? error.message.trim() : ''
  return message !== '' ? message : REPORTS[kind].failure
}

export type ExportResult = 'refused' | 'ok' | 'cancelled' | 'failed'

export async function run_report_export(kind: ReportKind, context: ExportContext, ports: ExportPorts): Promise<ExportResult> {
  if (!export_allowed(kind, context)) return 'refused'
  const texts = REPORTS[kind]
  ports.setExporting(true)
  try {
    const render = await ports.loadReport(kind)
    if (typeof render !== 'function') {
      ports.notify(texts.failure)
      return 'failed'
    }
    const reply = await render({
      project: context.project,
      plan: context.currentPlan,
      language: document_language(context.project, context.uiLanguage),
      options: { branding: context.branding },
      ...(kind === 'instructions' ? { onProgress: (p: ExportProgress) => ports.setProgress(p) } : {}),
    })
    const outcome = as_outcome(reply)
    if (outcome === null) {
      ports.notify(texts.failure)
      return 'failed'
    }
    const notice = report_notice(kind, outcome, undrawn_of(reply))
    if (notice) ports.notify(notice.text, notice.params)
    if (outcome.status !== 'ok') return outcome.status === 'cancelled' ? 'cancelled' : 'failed'
    if (texts.event) {
      ports.usage(texts.event)
      ports.pdfSucceeded()
    }
    return 'ok'
  } catch (error) {
    ports.notify(thrown_text(kind, error))
    return 'failed'
  } finally {
    ports.setProgress(null)
    ports.setExporting(false)
  }
}

/** Project JSON and cargo CSV: the file export's outcome shows its mapped message when it has one. */
export async function run_file_export(start: () => Promise<OperationOutcome>, notify: (text: string) => void): Promise<OperationOutcome> {
  const outcome = await start()
  const message = operationNotice('exportFile', outcome).message
  if (message) notify(message)
  return outcome
}
