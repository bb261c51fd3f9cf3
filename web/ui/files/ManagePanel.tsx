// The workspace file panel: the last file message (a refused open or save, the recovery copy's state)
// with the ways on from there.
import { Dialog } from '../kit/Dialog'
import { displayFileName } from '../../host/services/displayFileName'
import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import { Notice } from '../kit/Notice'

export interface ManagePanelProps {
  fileName: string
  error: string | null
  busy: boolean
  onOpen: () => void
  onSave: () => void
  onSaveAs: () => void
  onClose: () => void
}

export function ManagePanel({ fileName, error, busy, onOpen, onSave, onSaveAs, onClose }: ManagePanelProps) {
  const footer = (
    <>
      <Button disabled={busy} onClick={onClose}>
        {t('Закрыть')}
      </Button>
      <Button disabled={busy} onClick={onOpen}>
        {t('Открыть…')}
      </Button>
      <Button disabled={busy} onClick={onSaveAs}>
        {t('Сохранить как…')}
      </Button>
      <Button variant="primary" disabled={busy} onClick={onSave} data-autofocus>
        {t('Сохранить')}
      </Button>
    </>
  )
  return (
    <Dialog title={t('Файл рабочего пространства')} busy={busy} onClose={onClose} footer={footer}>
      <dl className="files-facts">
        <dt>{t('Файл')}</dt>
        <dd>{displayFileName(fileName) ?? t('Без названия')}</dd>
      </dl>
      {error ? (
        <Notice tone="error" as="p" role="alert">
          {t(error)}
        </Notice>
      ) : null}
    </Dialog>
  )
}
