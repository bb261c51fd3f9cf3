// The document import: a packing list (a file, a JSON draft or typed text) read on this computer, sent once
// to the chosen model at the click of a person who saw the estimate, and its rows reviewed one by one with
// their quotations before any of them reaches the project.
import { useMemo, useRef } from 'react'
import { FileText } from 'lucide-react'
import type { LanguageCode } from '../../../engine/core/model'
import { t } from '../../../engine/i18n'
import { taken_rows } from '../../../engine/io/importReview'
import { has_page_images, image_model_offer, import_estimate, type ImportMessage } from '../../../session/documentImport/documentImportSession'
import type { ImportModel } from '../../../session/documentImport/importRequest'
import { Button } from '../../kit/Button'
import { Dialog } from '../../kit/Dialog'
import { Field } from '../../kit/Field'
import { UnitSystemProvider } from '../../kit/measurements'
import { useActiveProject, useCanEdit } from '../../kit/selectors'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { useKeyConfigured } from '../key/useKeyConfigured'
import { DOC_TEXTS } from './documentImportTexts'
import { ImportReviewTable } from './ImportReviewTable'
import './documentImport.css'
import { Select } from '../../kit/Select'

const FILE_TYPES = '.pdf,.xlsx,.csv,.txt,.png,.jpg,.jpeg,.webp,.json'

const shown = (message: ImportMessage) => t(message.text, message.params)

export function DocumentImportDialog() {
  const store = usePlannerStore()
  const intents = store.documentImport
  const { models, prepared, reviewed, busy, error: failure, typed } = usePlanner((s) => s.documentImport)
  const project = useActiveProject()
  const canEdit = useCanEdit()
  const catalog = usePlanner((s) => s.workspace.catalog)
  const settings = usePlanner((s) => s.ai.settings)
  const language = usePlanner((s) => s.preferences.language) as LanguageCode
  const keyAvailable = useKeyConfigured()
  const inputRef = useRef<HTMLInputElement>(null)
  const onClose = store.close_dialog
  const error = failure ? shown(failure) : null

  const found = useMemo(() => import_estimate({ prepared, models }, { language, settings, keyAvailable }), [prepared, models, language, settings, keyAvailable])
  const estimate = found && 'error' in found ? { error: t(found.error) } : found
  const startOver = intents.start_over
  const stop = intents.stop

  const accepted = reviewed ? taken_rows(reviewed.preview, reviewed.decisions).length : 0
  const model = models?.find((m) => m.id === settings.modelId)
  const chooseModel = (modelId: string) => store.ai.set_settings({ ...settings, modelId })
  // A document with page images needs a model that reads them: the choice says which do, and offers one.
  const imageOffer = image_model_offer({ prepared, models }, settings.modelId)
  const offered = imageOffer?.model ?? null
  const withImages = prepared !== null && has_page_images(prepared.document)
  return (
    <UnitSystemProvider system={project.unitSystem ?? 'metric'}>
      <Dialog
        title={t(DOC_TEXTS.title)}
        wide
        busy={busy !== null}
        onClose={onClose}
        className="docimport"
        footer={
          <>
            <Button onClick={onClose}>{t(DOC_TEXTS.cancel)}</Button>
            {reviewed ? (
              <Button variant="primary" disabled={!canEdit || accepted === 0} onClick={() => void intents.apply()}>
                {t(DOC_TEXTS.apply, { p0: accepted })}
              </Button>
            ) : (
              <Button variant="primary" disabled={busy !== null || !estimate || !('request' in estimate)} onClick={() => void intents.send()}>
                {t(DOC_TEXTS.send)}
              </Button>
            )}
          </>
        }
      >
        <div className="docimport-body">
          {reviewed ? (
            <section aria-label={t(DOC_TEXTS.review)}>
              <p className="docimport-line">
                <strong>{t(DOC_TEXTS.review)}</strong>
                {reviewed.cost !== undefined ? <span>{reviewed.cost === null ? t(DOC_TEXTS.costUnknown) : t(DOC_TEXTS.cost, { p0: reviewed.cost })}</span> : null}
                <button type="button" className="docimport-link" onClick={startOver}>
                  {t(DOC_TEXTS.another)}
                </button>
              </p>
              {reviewed.summary ? <p className="docimport-hint">{reviewed.summary}</p> : null}
              {reviewed.preview.rows.length === 0 ? (
                <p className="docimport-hint">{t(DOC_TEXTS.noRows)}</p>
              ) : (
                <ImportReviewTable
                  rows={reviewed.preview.rows}
                  catalog={catalog}
                  decisions={reviewed.decisions}
                  onDecide={intents.decide}
                />
              )}
            </section>
          ) : (
            <>
              <p className="docimport-hint">{t(DOC_TEXTS.hint)}</p>
              <Field label={t(DOC_TEXTS.modelLabel)} htmlFor="document-import-model">
                <Select
                  id="document-import-model"
                  value={model?.id ?? ''}
                  disabled={!models || models.length === 0 || busy !== null}
                  onChange={(event) => chooseModel(event.currentTarget.value)}
                >
                  {!model ? <option value="">{t(models ? DOC_TEXTS.chooseModel : DOC_TEXTS.modelsLoading)}</option> : null}
                  {withImages ? (
                    <>
                      <ModelGroup label={t(DOC_TEXTS.readsImages)} models={(models ?? []).filter((m) => m.supportsImages)} />
                      <ModelGroup label={t(DOC_TEXTS.textOnly)} models={(models ?? []).filter((m) => !m.supportsImages)} />
                    </>
                  ) : (
                    <ModelOptions models={models ?? []} />
                  )}
                </Select>
              </Field>
              {prepared ? (
                <p className="docimport-line">
                  <FileText size={16} aria-hidden />
                  <span>{t(DOC_TEXTS.read, { p0: prepared.document.name, p1: prepared.document.pages.length })}</span>
                  <button type="button" className="docimport-link" disabled={busy !== null} onClick={startOver}>
                    {t(DOC_TEXTS.another)}
                  </button>
                </p>
              ) : (
                <>
                  <button type="button" className="docimport-dropzone" onClick={() => inputRef.current?.click()} disabled={busy !== null}>
                    <FileText size={28} aria-hidden />
                    <strong>{t(DOC_TEXTS.choose)}</strong>
                    <span>{t(DOC_TEXTS.formats)}</span>
                  </button>
                  <label className="docimport-typed">
                    <span>{t(DOC_TEXTS.typed)}</span>
                    <textarea value={typed} rows={3} disabled={busy !== null} onChange={(e) => intents.set_typed(e.currentTarget.value)} />
                  </label>
                  <Button size="sm" disabled={busy !== null || typed.trim() === ''} onClick={intents.use_text}>
                    {t(DOC_TEXTS.useText)}
                  </Button>
                </>
              )}
              {estimate && 'request' in estimate ? <p className="docimport-hint">{t(DOC_TEXTS.estimate, { p0: estimate.request.estimatedMaxUsd })}</p> : null}
              {estimate && 'error' in estimate && !error ? (
                <p className="docimport-error" role="alert">
                  {estimate.error}
                </p>
              ) : null}
              {imageOffer && !error ? (
                offered ? (
                  <p className="docimport-line">
                    <Button size="sm" disabled={busy !== null} onClick={() => chooseModel(offered.id)}>
                      {t(DOC_TEXTS.useImageModel, { p0: offered.name })}
                    </Button>
                  </p>
                ) : (
                  <p className="docimport-hint">{t(DOC_TEXTS.noImageModel)}</p>
                )
              ) : null}
              {busy ? (
                <p className="docimport-line" role="status">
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
              if (file) void intents.choose_file(file)
            }}
          />
          {error ? (
            <p className="docimport-error docimport-error--lines" role="alert">
              {error}
            </p>
          ) : null}
        </div>
      </Dialog>
    </UnitSystemProvider>
  )
}

function ModelOptions({ models }: { models: readonly ImportModel[] }) {
  return models.map((m) => (
    <option key={m.id} value={m.id}>
      {m.name}
    </option>
  ))
}

function ModelGroup({ label, models }: { label: string; models: readonly ImportModel[] }) {
  if (models.length === 0) return null
  return (
    <optgroup label={label}>
      <ModelOptions models={models} />
    </optgroup>
  )
}
