// The workspace file panel: the last file message (a refused open or save, the recovery copy's state)
// with the ways on from there. Open, save and save as are the command table's, named and hinted as the
// menu names them; they stay available whenever the controller is not at work, as this panel is where a
// refused save or open leads. Saving is offered only while the page holds work: with nothing loaded it
// would write an empty workspace.
import { Dialog } from '../kit/Dialog'
import { displayFileName } from '../../host/services/displayFileName'
import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import { Notice } from '../kit/Notice'
import type { CommandView } from '../kit/useCommand'

export interface ManagePanelProps {
  fileName: string
  error: string | null
  busy: boolean
  hasWork: boolean
  open: CommandView
  save: CommandView
  saveAs: CommandView
  onClose: () => void
}

export function ManagePanel({ fileName, error, busy, hasWork, open, save, saveAs, onClose }: ManagePanelProps) {
  const footer = (
    <>
      <Button disabled={busy} onClick={onClose}>
        {t('Закрыть')}
      </Button>
      {hasWork ? (
        <>
          <Button disabled={busy} title={open.hint} onClick={open.run}>
            {open.label}
          </Button>
          <Button disabled={busy} title={saveAs.hint} onClick={saveAs.run}>
            {saveAs.label}
          </Button>
          <Button variant="primary" disabled={busy} title={save.hint} onClick={save.run} data-autofocus>
            {save.label}
          </Button>
        </>
      ) : (
        <Button variant="primary" disabled={busy} title={open.hint} onClick={open.run} data-autofocus>
          {open.label}
        </Button>
      )}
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
