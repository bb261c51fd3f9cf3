// The question a protected file with a key asks before anything is decrypted: keep the key for this
// session, remember it, leave it unused, or stop the open. Nothing reaches the host until it is answered.
import { t } from '../../../engine/i18n'
import { msg } from '../../../engine/i18n/messages'
import { Button } from '../../kit/Button'
import { Dialog } from '../../kit/Dialog'
import { Notice } from '../../kit/Notice'
import type { KeyChoice } from '../../../host/services/desktopCodec'
import { KEY_FORM_TEXTS } from './DesktopKeyForm'
import './aikey.css'
import { FieldText } from '../../kit/FieldText'

export const IMPORTED_KEY_TEXTS = {
  title: msg('Файл содержит ключ OpenRouter'),
  text: msg('Файл содержит ваш ключ. Он не используется, пока вы не решите, и провайдеру ничего не отправляется.'),
  warning: msg('Если выбрать «Использовать только в этом сеансе»:'),
  points: [
    msg('новый ключ действует до закрытия приложения;'),
    msg('если ключ был запомнен раньше, он будет удалён из системного хранилища;'),
    msg('если система не сможет сразу удалить запись, приложение сообщит об этом отдельно.'),
  ],
  session: msg('Использовать только в этом сеансе'),
  discard: msg('Не использовать'),
  cancel: msg('Отмена'),
  unavailable: msg('Системное хранилище сейчас недоступно, поэтому ключ нельзя запомнить.'),
}

export interface ImportedKeyDialogProps {
  /** The vault state for choices; only "available" lets the key be remembered. */
  vault: string
  onChoose(choice: KeyChoice | null): void
}

export function ImportedKeyDialog({ vault, onChoose }: ImportedKeyDialogProps) {
  const canRemember = vault === 'available'
  return (
    <Dialog
      alert
      className="aikey-imported"
      title={t(IMPORTED_KEY_TEXTS.title)}
      onClose={() => onChoose(null)}
      footer={
        <>
          <Button variant="primary" data-autofocus onClick={() => onChoose('session')}>
            {t(IMPORTED_KEY_TEXTS.session)}
          </Button>
          <Button disabled={!canRemember} onClick={() => onChoose('vault')}>
            {t(KEY_FORM_TEXTS.remember)}
          </Button>
          <Button onClick={() => onChoose('discard')}>{t(IMPORTED_KEY_TEXTS.discard)}</Button>
          <Button variant="quiet" onClick={() => onChoose(null)}>
            {t(IMPORTED_KEY_TEXTS.cancel)}
          </Button>
        </>
      }
    >
      <p>{t(IMPORTED_KEY_TEXTS.text)}</p>
      <Notice tone="warning" className="aikey-imported__warning">
        <p>{t(IMPORTED_KEY_TEXTS.warning)}</p>
        <ul>
          {IMPORTED_KEY_TEXTS.points.map((point) => (
            <li key={point}>{t(point)}</li>
          ))}
        </ul>
      </Notice>
      {canRemember ? null : <FieldText kind="hint">{t(IMPORTED_KEY_TEXTS.unavailable)}</FieldText>}
    </Dialog>
  )
}
