// The question before the workspace is given up with unsaved changes: save and go on, go on without
// saving, or stay. Save holds the focus whenever the dialog is not saving.
import { useEffect, useRef } from 'react'
import { Dialog } from '../kit/Dialog'
import { displayFileName } from '../../host/services/displayFileName'
import { errorMessage } from '../../host/services/errorMessage'
import { t } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import { isOpenLikeReason, type LeaveReason } from '../../session/files/unsavedChanges'
import type { UnsavedChangesQuestion } from '../../session/files/dialogs'
import './files.css'
import { Button } from '../kit/Button'
import { Notice } from '../kit/Notice'

interface ReasonTexts {
  title: string
  lead: string
  discard: string
  cancel: string
}

const CANCEL = msg('Отмена')
const DISCARD_AND_OPEN = msg('Не сохранять и открыть')
const CLOUD_COPY = msg('Облачная копия')
const CLOUD_VERSION = msg('Облачная версия {p0}')

const REASON_TEXTS: Readonly<Record<LeaveReason, ReasonTexts>> = {
  close: {
    title: msg('Закрыть Stowra?'),
    lead: msg('В рабочем пространстве есть изменения, которых нет в вашем файле.'),
    discard: msg('Закрыть без сохранения'),
    cancel: msg('Остаться в приложении'),
  },
  restart: {
    title: msg('Перезапустить Stowra?'),
    lead: msg('Для перезапуска нужно закрыть окно, а в рабочем пространстве есть изменения, которых нет в вашем файле.'),
    discard: msg('Не сохранять и перезапустить'),
    cancel: CANCEL,
  },
  reload: {
    title: msg('Прочитать копию восстановления заново?'),
    lead: msg('Чтение копии заново перезагрузит планировщик, а в рабочем пространстве есть изменения, которых нет в вашем файле.'),
    discard: msg('Не сохранять и прочитать заново'),
    cancel: CANCEL,
  },
  open: {
    title: msg('Открыть другой файл?'),
    lead: msg('Открытие файла заменит текущее рабочее пространство, а в нём есть изменения, которых нет в вашем файле.'),
    discard: DISCARD_AND_OPEN,
    cancel: CANCEL,
  },
  'file-association': {
    title: msg('Открыть полученный файл?'),
    lead: msg('Другая программа передала файл. Его открытие заменит текущее рабочее пространство, а в нём есть изменения, которых нет в вашем файле.'),
    discard: DISCARD_AND_OPEN,
    cancel: CANCEL,
  },
  'cloud-copy': {
    title: msg('Открыть облачную копию?'),
    lead: msg('Облачная копия заменит текущее рабочее пространство, а в нём есть изменения, которых нет в вашем файле.'),
    discard: DISCARD_AND_OPEN,
    cancel: CANCEL,
  },
}

/** A cloud copy is named by its version; the latest copy, whose version the download will tell, as such. */
function cloudTarget(version: string | null): string {
  return version === null ? t(CLOUD_COPY) : t(CLOUD_VERSION, { p0: version })
}

export interface UnsavedChangesDialogProps {
  state: UnsavedChangesQuestion
  fileName: string | null
  onSave: () => void
  onDiscard: () => void
  onCancel: () => void
}

export function UnsavedChangesDialog({ state, fileName, onSave, onDiscard, onCancel }: UnsavedChangesDialogProps) {
  const saveRef = useRef<HTMLButtonElement>(null)
  const saving = state.phase === 'saving'
  const note = state.phase === 'asking' ? state.note : undefined
  useEffect(() => {
    if (state.phase === 'asking') saveRef.current?.focus()
  }, [state])
  const texts = REASON_TEXTS[state.reason]
  const shownFile = displayFileName(fileName) ?? t('Без названия')
  const target = state.reason === 'cloud-copy' ? cloudTarget(state.target) : isOpenLikeReason(state.reason) && state.target ? displayFileName(state.target) : undefined
  const footer = (
    <>
      <Button disabled={saving} onClick={onCancel}>
        {t(texts.cancel)}
      </Button>
      <Button disabled={saving} onClick={onDiscard}>
        {t(texts.discard)}
      </Button>
      <Button variant="primary" ref={saveRef} disabled={saving} onClick={onSave} data-autofocus>
        {saving ? <span className="spinner" aria-hidden="true" /> : null}
        {saving ? t('Сохранение…') : t('Сохранить')}
      </Button>
    </>
  )
  return (
    <Dialog title={t(texts.title)} alert busy={saving} onClose={() => !saving && onCancel()} footer={footer}>
      <p>{t(texts.lead)}</p>
      <dl className="files-facts">
        <dt>{t('Файл')}</dt>
        <dd>{shownFile}</dd>
        {target ? (
          <>
            <dt>{t('Будет открыт')}</dt>
            <dd>{target}</dd>
          </>
        ) : null}
      </dl>
      {note ? (
        <Notice tone="error" role="alert">
          <p>
            <strong>{note === 'save-cancelled' ? t('Сохранение отменено.') : t(errorMessage(state.phase === 'asking' ? state.errorCode : undefined))}</strong>{' '}
            {t('Изменения остаются несохранёнными. Ничего не закрыто и не заменено.')}
          </p>
        </Notice>
      ) : null}
    </Dialog>
  )
}
