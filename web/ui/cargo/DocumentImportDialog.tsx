// The document import: a packing list (a file, a JSON draft or typed text) read on this computer, sent once
// to the chosen model at the click of a person who saw the estimate, and its rows reviewed one by one with
// their quotations before any of them reaches the project.
import { useEffect, useMemo, useRef, useState } from 'react'
import { FileText } from 'lucide-react'
import { MAX_CATALOG_ROWS } from '../../engine/core/limits'
import { PlannerError } from '../../engine/core/messages'
import type { CargoRow, LanguageCode, Project } from '../../engine/core/model'
import { validate_project } from '../../engine/core/validate'
import { t } from '../../engine/i18n'
import { DOCUMENT_INVALID, IMPORT_NOT_SAVED, REVIEW_STALE } from '../../engine/io/documentTexts'
import { text_import_document, type ImportDocument } from '../../engine/io/importDocument'
import type { ImportDraft } from '../../engine/io/importDraft'
import { build_import_preview, initial_decisions, preview_matches, taken_rows, type ImportPreview, type ReviewDecision } from '../../engine/io/importReview'
import { read_outside_draft, type OutsideDraftFailure } from '../../engine/io/outsideDraft'
import type { DocumentFile } from '../../engine/io/readImportDocument'
import type { PersonalAISettings } from '../../engine/workspace/personalAiSettings'
import { failure_text } from '../../session/assistant/assistantSession'
import { estimate_import, send_import, type ImportContext } from '../../session/documentImport/importRun'
import { load_import_models, type ImportModel, type ImportRequest } from '../../session/documentImport/importRequest'
import { read_document_for_import } from '../../session/documentImport/pageDocumentReaders'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import { Field } from '../kit/Field'
import { UnitSystemProvider } from '../kit/measurements'
import { DOC_TEXTS } from './documentImportTexts'
import { ImportReviewTable } from './ImportReviewTable'
import { reviewed_import } from './reviewedImport'

export interface DocumentImportDialogProps {
  readonly project: Project
  readonly catalog: readonly CargoRow[]
  readonly canEdit: boolean
  readonly settings: PersonalAISettings
  readonly language: LanguageCode
  /** Whether the AI key is configured; asked at each estimate and send. */
  readonly keyConfigured: () => boolean
  /** Commits the reviewed cargo list, and the catalogue when rows were saved to it, as one change: true when it was saved. */
  readonly onApply: (cargo: CargoRow[], catalog: CargoRow[] | null) => boolean | Promise<boolean>
  /** Keeps the chosen model in the personal AI settings. */
  readonly onChooseModel: (modelId: string) => void
  readonly onClose: () => void
  /** The document reader; the page's own unless a test supplies another. */
  readonly readDocument?: (file: DocumentFile, signal: AbortSignal) => Promise<ImportDocument>
}

interface Prepared {
  document: ImportDocument
  origin: 'document' | 'text'
}

interface Reviewed {
  preview: ImportPreview
  decisions: Record<string, ReviewDecision>
  summary: string
  /** The request's cost; undefined for a draft that was not sent anywhere. */
  cost?: number | null
}

const FILE_TYPES = '.pdf,.xlsx,.csv,.txt,.png,.jpg,.jpeg,.webp,.json'

function draftFailureText(failure: OutsideDraftFailure): string {
  if (failure.code === 'proposal_too_large') return t(DOC_TEXTS.draftTooLarge)
  if (failure.code === 'proposal_not_json') return t(DOC_TEXTS.draftNotJson)
  return t(DOC_TEXTS.draftInvalid, { p0: failure.issues.join('; ') })
}

const readFailure = (error: unknown) => t(error instanceof PlannerError && error.message !== '' ? error.message : DOCUMENT_INVALID)

export function DocumentImportDialog(props: DocumentImportDialogProps) {
  const { project, catalog, canEdit, settings, language, keyConfigured, onApply, onChooseModel, onClose, readDocument = read_document_for_import } = props
  const inputRef = useRef<HTMLInputElement>(null)
  // One operation at a time: a result counts only while its operation is the current one and not stopped.
  const operation = useRef<{ id: number; controller: AbortController } | null>(null)
  const [models, setModels] = useState<ImportModel[] | null>(null)
  const [prepared, setPrepared] = useState<Prepared | null>(null)
  const [reviewed, setReviewed] = useState<Reviewed | null>(null)
  const [busy, setBusy] = useState<'reading' | 'sending' | null>(null)
  const [error, setError] = useState<string | null>(null)
  const [typed, setTyped] = useState('')

  const begin = () => {
    operation.current?.controller.abort()
    const current = { id: (operation.current?.id ?? 0) + 1, controller: new AbortController() }
    operation.current = current
    const live = () => operation.current === current && !current.controller.signal.aborted
    return { signal: current.controller.signal, live }
  }

  const stop = () => {
    operation.current?.controller.abort()
    setBusy(null)
  }

  useEffect(() => {
    const { signal, live } = begin()
    load_import_models(signal, language).then(
      (list) => live() && setModels(list),
      (failure) => live() && setError(t(failure_text(failure))),
    )
    return () => operation.current?.controller.abort()
    // The model list is loaded once, when the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [])

  const context: ImportContext = { language, settings, keyAvailable: keyConfigured() }
  const estimate = useMemo((): { request: ImportRequest } | { error: string } | null => {
    if (!prepared || !models) return null
    try {
      return { request: estimate_import(prepared.document, models, context) }
    } catch (failure) {
      return { error: t(failure_text(failure)) }
    }
    // The context is rebuilt each render from these values.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [prepared, models, settings, language, context.keyAvailable])

  const startOver = () => {
    stop()
    setPrepared(null)
    setReviewed(null)
    setError(null)
  }

  const review = (draft: ImportDraft, cost?: number | null) => {
    const preview = build_import_preview(draft, project, catalog)
    setReviewed({ preview, decisions: initial_decisions(preview), summary: draft.summary, ...(cost !== undefined ? { cost } : {}) })
  }

  const choose = async (file: File | undefined) => {
    if (!file) return
    startOver()
    const { signal, live } = begin()
    setBusy('reading')
    try {
      if (file.name.toLowerCase().endsWith('.json')) {
        const result = read_outside_draft(new Uint8Array(await file.arrayBuffer()), file.name)
        if (!live()) return
        if ('failure' in result) setError(draftFailureText(result.failure))
        else review(result.draft)
        return
      }
      const document = await readDocument(file, signal)
      if (live()) setPrepared({ document, origin: 'document' })
    } catch (failure) {
      if (live()) setError(readFailure(failure))
    } finally {
      if (live()) setBusy(null)
    }
  }

  const useText = () => {
    startOver()
    begin()
    try {
      setPrepared({ document: text_import_document(typed), origin: 'text' })
    } catch (failure) {
      setError(readFailure(failure))
    }
  }

  const send = async () => {
    if (!prepared || !estimate || !('request' in estimate)) return
    const { signal, live } = begin()
    setBusy('sending')
    setError(null)
    try {
      const sent = await send_import(prepared.document, prepared.origin, estimate.request.estimatedMaxUsd, context, signal)
      if (live()) review(sent.draft, sent.cost)
    } catch (failure) {
      // A stop by the person still says the provider may have charged for the request.
      if (operation.current?.controller.signal === signal) setError(t(failure_text(failure)))
    } finally {
      if (live()) setBusy(null)
    }
  }

  const apply = async () => {
    if (!reviewed) return
    if (!canEdit || !preview_matches(reviewed.preview, project, catalog)) {
      setError(t(REVIEW_STALE))
      return
    }
    const result = reviewed_import(reviewed.preview, reviewed.decisions, project, catalog)
    if ('catalogueFull' in result) {
      setError(t('В каталоге может быть не более {p0} грузов', { p0: MAX_CATALOG_ROWS }))
      return
    }
    const problem = validate_project({ ...project, cargo: result.cargo })[0]
    if (problem) {
      setError(t(problem))
      return
    }
    if (await onApply(result.cargo, result.catalog)) onClose()
    else setError(t(IMPORT_NOT_SAVED))
  }

  const accepted = reviewed ? taken_rows(reviewed.preview, reviewed.decisions).length : 0
  const model = models?.find((m) => m.id === settings.modelId)
  return (
    <UnitSystemProvider system={project.unitSystem ?? 'metric'}>
      <Dialog
        title={t(DOC_TEXTS.title)}
        wide
        busy={busy !== null}
        onClose={onClose}
        className="cargo-dialog cargo-docimport"
        footer={
          <>
            <Button onClick={onClose}>{t(DOC_TEXTS.cancel)}</Button>
            {reviewed ? (
              <Button variant="primary" disabled={!canEdit || accepted === 0} onClick={() => void apply()}>
                {t(DOC_TEXTS.apply, { p0: accepted })}
              </Button>
            ) : (
              <Button variant="primary" disabled={busy !== null || !estimate || !('request' in estimate)} onClick={() => void send()}>
                {t(DOC_TEXTS.send)}
              </Button>
            )}
          </>
        }
      >
        <div className="cargo-docimport-body">
          {reviewed ? (
            <section aria-label={t(DOC_TEXTS.review)}>
              <p className="cargo-docimport-line">
                <strong>{t(DOC_TEXTS.review)}</strong>
                {reviewed.cost !== undefined ? <span>{reviewed.cost === null ? t(DOC_TEXTS.costUnknown) : t(DOC_TEXTS.cost, { p0: reviewed.cost })}</span> : null}
                <button type="button" className="cargo-link" onClick={startOver}>
                  {t(DOC_TEXTS.another)}
                </button>
              </p>
              {reviewed.summary ? <p className="cargo-hint">{reviewed.summary}</p> : null}
              {reviewed.preview.rows.length === 0 ? (
                <p className="cargo-hint">{t(DOC_TEXTS.noRows)}</p>
              ) : (
                <ImportReviewTable
                  rows={reviewed.preview.rows}
                  catalog={catalog}
                  decisions={reviewed.decisions}
                  onDecide={(key, decision) => setReviewed({ ...reviewed, decisions: { ...reviewed.decisions, [key]: decision } })}
                />
              )}
            </section>
          ) : (
            <>
              <p className="cargo-hint">{t(DOC_TEXTS.hint)}</p>
              <Field label={t(DOC_TEXTS.modelLabel)} htmlFor="document-import-model">
                <select
                  id="document-import-model"
                  className="input"
                  value={model?.id ?? ''}
                  disabled={!models || models.length === 0 || busy !== null}
                  onChange={(event) => onChooseModel(event.currentTarget.value)}
                >
                  {!model ? <option value="">{t(models ? DOC_TEXTS.chooseModel : DOC_TEXTS.modelsLoading)}</option> : null}
                  {(models ?? []).map((m) => (
                    <option key={m.id} value={m.id}>
                      {m.name}
                    </option>
                  ))}
                </select>
              </Field>
              {prepared ? (
                <p className="cargo-docimport-line">
                  <FileText size={16} aria-hidden />
                  <span>{t(DOC_TEXTS.read, { p0: prepared.document.name, p1: prepared.document.pages.length })}</span>
                  <button type="button" className="cargo-link" disabled={busy !== null} onClick={startOver}>
                    {t(DOC_TEXTS.another)}
                  </button>
                </p>
              ) : (
                <>
                  <button type="button" className="cargo-dropzone" onClick={() => inputRef.current?.click()} disabled={busy !== null}>
                    <FileText size={28} aria-hidden />
                    <strong>{t(DOC_TEXTS.choose)}</strong>
                    <span>{t(DOC_TEXTS.formats)}</span>
                  </button>
                  <label className="cargo-docimport-typed">
                    <span>{t(DOC_TEXTS.typed)}</span>
                    <textarea value={typed} rows={3} disabled={busy !== null} onChange={(e) => setTyped(e.currentTarget.value)} />
                  </label>
                  <Button size="sm" disabled={busy !== null || typed.trim() === ''} onClick={useText}>
                    {t(DOC_TEXTS.useText)}
                  </Button>
                </>
              )}
              {estimate && 'request' in estimate ? <p className="cargo-hint">{t(DOC_TEXTS.estimate, { p0: estimate.request.estimatedMaxUsd })}</p> : null}
              {estimate && 'error' in estimate && !error ? (
                <p className="cargo-error" role="alert">
                  {estimate.error}
                </p>
              ) : null}
              {busy ? (
                <p className="cargo-docimport-line" role="status">
                  <span>{t(busy === 'reading' ? DOC_TEXTS.reading : DOC_TEXTS.sending)}</span>
                  <Button size="sm" onClick={stop}>
                    {t(DOC_TEXTS.stop)}
                  </Button>
                </p>
              ) : null}
            </>
          )}
          <input
            ref={inputRef}
            type="file"
            accept={FILE_TYPES}
            hidden
            data-testid="document-import-file"
            onChange={(e) => {
              const file = e.currentTarget.files?.[0]
              e.currentTarget.value = ''
              void choose(file)
            }}
          />
          {error ? (
            <p className="cargo-error cargo-error--lines" role="alert">
              {error}
            </p>
          ) : null}
        </div>
      </Dialog>
    </UnitSystemProvider>
  )
}
