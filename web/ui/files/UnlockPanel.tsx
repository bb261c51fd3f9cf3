// The password question for an encrypted workspace file that waits to be opened.
import { useId, useState, type FormEvent } from 'react'
import { Dialog } from '../kit/Dialog'
import { displayFileName } from '../../host/services/displayFileName'
import { t } from '../../engine/i18n'
import { Button } from '../kit/Button'
import { Field } from '../kit/Field'
import { FieldText } from '../kit/FieldText'

export interface UnlockPanelProps {
  fileName: string
  busy: boolean
  error: string | null
  onUnlock: (password: string) => Promise<boolean>
  onClose: () => void
}

export function UnlockPanel({ fileName, busy, error, onUnlock, onClose }: UnlockPanelProps) {
  const id = useId()
  const [password, setPassword] = useState('')
  const submit = async (event: FormEvent) => {
    event.preventDefault()
    if (!busy && (await onUnlock(password))) setPassword('')
  }
  const footer = (
    <>
      <Button disabled={busy} onClick={onClose}>
        {t('Отмена')}
      </Button>
      <Button variant="primary" type="submit" form={`${id}-form`} disabled={busy || password === ''}>
        {busy ? <span className="spinner" aria-hidden="true" /> : null}
        {t('Открыть')}
      </Button>
    </>
  )
  return (
    <Dialog title={t('Файл зашифрован')} busy={busy} onClose={() => !busy && onClose()} footer={footer}>
      <form id={`${id}-form`} className="files-form" onSubmit={(e) => void submit(e)}>
        <dl className="files-facts">
          <dt>{t('Файл')}</dt>
          <dd>{displayFileName(fileName) ?? t('Без названия')}</dd>
        </dl>
        <Field label={t('Пароль рабочего пространства')} htmlFor={`${id}-password`}>
          <input id={`${id}-password`} className="input" type="password" autoComplete="current-password" value={password} onChange={(e) => setPassword(e.target.value)} data-autofocus />
        </Field>
        {error ? (
          <FieldText kind="error" role="alert">
            {t(error)}
          </FieldText>
        ) : null}
      </form>
    </Dialog>
  )
}
