// The document import's slice of the store and its intents: the model list loaded when the dialog opens,
// one operation at a time (reading a document, sending it), the review with one decision per row, and the
// apply that commits the taken rows and the catalogue as one edit and starts the calculation. A result
// counts only while its operation is the current one, not stopped, and the dialog still open.
import { MAX_CATALOG_ROWS } from '../../engine/core/limits'
import { PlannerError } from '../../engine/core/messages'
import type { LanguageCode, Project } from '../../engine/core/model'
import { validate_project } from '../../engine/core/validate'
import { msg } from '../../engine/i18n/messages'
import { DOCUMENT_INVALID, IMPORT_NOT_SAVED, REVIEW_STALE } from '../../engine/io/documentTexts'
import { text_import_document, type ImportDocument } from '../../engine/io/importDocument'
import type { ImportDraft } from '../../engine/io/importDraft'
import { build_import_preview, initial_decisions, preview_matches, type ImportPreview, type ReviewDecision } from '../../engine/io/importReview'
import { read_outside_draft, type OutsideDraftFailure } from '../../engine/io/outsideDraft'
import type { DocumentFile } from '../../engine/io/readImportDocument'
import type { AiPorts } from '../aiKey/aiPorts'
import { failure_text } from '../assistant/assistantSession'
import type { PersonalAISettings } from '../../engine/workspace/personalAiSettings'
import type { Workspace } from '../../engine/workspace/workspaceRecord'
import { activeOf } from '../shared/activeProject'
import type { CatalogChange } from '../shared/changeHost'
import { load_import_models, type ImportModel, type ImportRequest } from './importRequest'
import { estimate_import, send_import, type ImportContext } from './importRun'
import { reviewed_import } from './reviewedImport'

export const IMPORT_SAVED_CALCULATING = msg('Груз сохранён. Рассчитываем загрузку…')
export const DRAFT_TOO_LARGE = msg('Черновик больше 1 МБ.')
export const DRAFT_NOT_JSON = msg('Черновик не является JSON.')
export const DRAFT_INVALID = msg('Черновик не соответствует формату: {p0}')
export const CATALOGUE_FULL = msg('В каталоге может быть не более {p0} грузов')

/** A source text and its parameters, translated where it is shown. */
export interface ImportMessage {
  text: string
  params?: Record<string, string | number>
}

export interface PreparedDocument {
  document: ImportDocument
  origin: 'document' | 'text'
}

export interface ImportReviewState {
  preview: ImportPreview
  decisions: Record<string, ReviewDecision>
  summary: string
  /** The request's cost; undefined for a draft that was not sent anywhere. */
  cost?: number | null
  /** The workspace the review was built in: another one opened since makes it stale. */
  epoch: number
}

export interface DocumentImportState {
  /** The models that can read documents; null until the list is loaded. */
  models: ImportModel[] | null
  prepared: PreparedDocument | null
  reviewed: ImportReviewState | null
  busy: 'reading' | 'sending' | null
  error: ImportMessage | null
  /** The typed or dictated description, until it is used. */
  typed: string
}

export const INITIAL_DOCUMENT_IMPORT: DocumentImportState = { models: null, prepared: null, reviewed: null, busy: null, error: null, typed: '' }

export interface DocumentImportDeps {
  /** The import's slice of the store, read afresh and replaced as a whole. */
  state(): DocumentImportState
  publish(state: DocumentImportState): void
  subscribe(listener: () => void): () => void
  /** The last adopted workspace (the synchronous mirror). */
  workspace(): Workspace
  workspaceEpoch(): number
  can_edit(): boolean
  /** The interface language the import reads and answers in, and the AI settings it sends with. */
  language(): LanguageCode
  aiSettings(): PersonalAISettings
  edit_project(patch: Partial<Project>, catalog?: CatalogChange): Promise<boolean>
  /** Starts the calculation of the saved rows. */
  calculate_plan(project: Project): void
  notify(text: string): void
  keyConfigured(): boolean
  ports: AiPorts | null
  /** Whether the import's dialog is open, and closing it once the rows are saved. */
  dialog: { open(): boolean; close(): void }
}

function draftFailure(failure: OutsideDraftFailure): ImportMessage {
  if (failure.code === 'proposal_too_large') return { text: DRAFT_TOO_LARGE }
  if (failure.code === 'proposal_not_json') return { text: DRAFT_NOT_JSON }
  return { text: DRAFT_INVALID, params: { p0: failure.issues.join('; ') } }
}

const readFailure = (error: unknown): ImportMessage => ({ text: error instanceof PlannerError && error.message !== '' ? error.message : DOCUMENT_INVALID })

/** Some page goes to the model as a picture. */
export function has_page_images(document: ImportDocument): boolean {
  return document.pages.some((page) => page.imageDataUrl !== undefined)
}

/**
 * The way on for a document with page images while the chosen model cannot read them (or none is chosen):
 * the first listed model that reads images at a verifiable price, or none when no listed model does; null
 * when there is nothing to offer.
 */
export function image_model_offer(state: Pick<DocumentImportState, 'prepared' | 'models'>, modelId: string): { model: ImportModel | null } | null {
  const { prepared, models } = state
  if (!prepared || !models || !has_page_images(prepared.document)) return null
  if (models.find((m) => m.id === modelId)?.supportsImages) return null
  return { model: models.find((m) => m.supportsImages) ?? null }
}

/** The estimate of the prepared document with the chosen model, or the reason there is none; null before both are there. */
export function import_estimate(state: Pick<DocumentImportState, 'prepared' | 'models'>, context: ImportContext): { request: ImportRequest } | { error: string } | null {
  if (!state.prepared || !state.models) return null
  try {
    return { request: estimate_import(state.prepared.document, state.models, context) }
  } catch (failure) {
    return { error: failure_text(failure) }
  }
}

export function createDocumentImport(deps: DocumentImportDeps) {
  const own = () => deps.state()
  // Read at each request: the credential port installs it, and takes it away once disposed.
  const transport = () => deps.ports?.transport() ?? null
  const set = (patch: Partial<DocumentImportState>) => deps.publish({ ...own(), ...patch })
  let operation: { id: number; controller: AbortController } | null = null
  let opened = 0

  const isOpen = () => deps.dialog.open()
  const context = (): ImportContext => ({
    language: deps.language(),
    settings: deps.aiSettings(),
    keyAvailable: deps.keyConfigured(),
  })

  function begin() {
    operation?.controller.abort()
    const current = { id: ++opened, controller: new AbortController() }
    operation = current
    const live = () => operation === current && !current.controller.signal.aborted && isOpen()
    return { signal: current.controller.signal, live, current }
  }

  function stop(): void {
    operation?.controller.abort()
    set({ busy: null })
  }

  function loadModels(): void {
    const { signal, live } = begin()
    load_import_models(transport(), signal, deps.language()).then(
      (models) => live() && set({ models }),
      (failure) => live() && set({ error: { text: failure_text(failure) } }),
    )
  }

  // The dialog's opening starts it afresh with the model list; its closing stops what runs.
  let wasOpen = isOpen()
  deps.subscribe(() => {
    const now = isOpen()
    if (now === wasOpen) return
    wasOpen = now
    if (now) {
      set({ ...INITIAL_DOCUMENT_IMPORT })
      loadModels()
    } else {
      operation?.controller.abort()
      operation = null
      set({ ...INITIAL_DOCUMENT_IMPORT })
    }
  })

  function startOver(): void {
    stop()
    set({ prepared: null, reviewed: null, error: null })
  }

  function review(draft: ImportDraft, cost?: number | null): void {
    const project = activeOf(deps.workspace())
    const preview = build_import_preview(draft, project, deps.workspace().catalog)
    set({ reviewed: { preview, decisions: initial_decisions(preview), summary: draft.summary, epoch: deps.workspaceEpoch(), ...(cost !== undefined ? { cost } : {}) } })
  }

  async function choose_file(file: DocumentFile): Promise<void> {
    startOver()
    const { signal, live } = begin()
    set({ busy: 'reading' })
    try {
      if (file.name.toLowerCase().endsWith('.json')) {
        const result = read_outside_draft(new Uint8Array(await file.arrayBuffer()), file.name)
        if (!live()) return
        if ('failure' in result) set({ error: draftFailure(result.failure) })
        else review(result.draft)
        return
      }
      const read = deps.ports?.readDocument ?? (await import('./pageDocumentReaders')).read_document_for_import
      const document = await read(file, signal)
      if (live()) set({ prepared: { document, origin: 'document' } })
    } catch (failure) {
      if (live()) set({ error: readFailure(failure) })
    } finally {
      if (live()) set({ busy: null })
    }
  }

  function use_text(): void {
    startOver()
    begin()
    try {
      set({ prepared: { document: text_import_document(own().typed), origin: 'text' }, typed: '' })
    } catch (failure) {
      set({ error: readFailure(failure) })
    }
  }

  async function send(): Promise<void> {
    const prepared = own().prepared
    const estimate = import_estimate(own(), context())
    if (!prepared || own().busy !== null || !estimate || !('request' in estimate)) return
    const { signal, live, current } = begin()
    set({ busy: 'sending', error: null })
    try {
      const sent = await send_import(transport(), prepared.document, prepared.origin, estimate.request.estimatedMaxUsd, context(), signal)
      if (live()) review(sent.draft, sent.cost)
    } catch (failure) {
      // A stop by the person still says the provider may have charged for the request.
      if (operation === current && isOpen()) set({ error: { text: failure_text(failure) } })
    } finally {
      if (live()) set({ busy: null })
    }
  }

  function decide(key: string, decision: ReviewDecision): void {
    const reviewed = own().reviewed
    if (reviewed) set({ reviewed: { ...reviewed, decisions: { ...reviewed.decisions, [key]: decision } } })
  }

  /** Commits the taken rows and, when every one of them is in the saved project, starts the calculation. */
  async function apply(): Promise<boolean> {
    const reviewed = own().reviewed
    if (!reviewed) return false
    const workspace = deps.workspace()
    const project = activeOf(workspace)
    if (!deps.can_edit() || reviewed.epoch !== deps.workspaceEpoch() || !preview_matches(reviewed.preview, project, workspace.catalog)) {
      set({ error: { text: REVIEW_STALE } })
      return false
    }
    const result = reviewed_import(reviewed.preview, reviewed.decisions, project, workspace.catalog)
    if ('catalogueFull' in result) {
      set({ error: { text: CATALOGUE_FULL, params: { p0: MAX_CATALOG_ROWS } } })
      return false
    }
    const problem = validate_project({ ...project, cargo: result.cargo })[0]
    if (problem) {
      set({ error: { text: problem } })
      return false
    }
    const catalog = result.catalog ? { catalog: result.catalog, ...(workspace.catalogIdentity ? { catalogIdentity: workspace.catalogIdentity } : {}) } : undefined
    if (!(await deps.edit_project({ cargo: result.cargo }, catalog))) {
      set({ error: { text: IMPORT_NOT_SAVED } })
      return false
    }
    const saved = activeOf(deps.workspace())
    const present = new Set(saved.cargo.map((row) => row.id))
    deps.dialog.close()
    if (saved.id === project.id && result.cargo.every((row) => present.has(row.id))) {
      // The notice first: a calculation refused at once says why in its place.
      deps.notify(IMPORT_SAVED_CALCULATING)
      deps.calculate_plan(saved)
    }
    return true
  }

  return {
    choose_file,
    set_typed: (typed: string) => set({ typed }),
    use_text,
    send,
    stop,
    start_over: startOver,
    decide,
    apply,
  }
}
