// The workspace save panel: the file name, the choice to encrypt with a password, and the key choice
// where it is offered. The flows check the input again; the panel only keeps it in shape.
import { useId, useState, type FormEvent } from 'react'
import { Dialog } from '../kit/Dialog'
import { SharedLimits } from '../../engine/limits/sharedLimits'
import type { SaveRequest } from '../../session/files/fileFlows'
import { t } from '../../engine/i18n'
import { key_choice_offered } from '../../session/files/keyChoice'
import { Button } from '../kit/Button'
import { Field } from '../kit/Field'
import { FieldText } from '../kit/FieldText'
import { Checkbox } from '../kit/Checkbox'

export interface SavePanelProps {
  fileName: string
  encrypted: boolean
  fileCarriesKey: boolean
  keyConfigured: boolean
  codecCarriesKey: boolean
  busy: boolean
  error: string | null
  onSave: (request: SaveRequest) => void
  onClose: () => void
}

export function SavePanel(props: SavePanelProps) {
  const id = useId()
  const [name, setName] = useState(props.fileName)
  const [encrypt, setEncrypt] = useState(props.encrypted)
  const [includeKey, setIncludeKey] = useState(false)
  const [password, setPassword] = useState('')
  const [confirmation, setConfirmation] = useState('')
  const keyOffered = key_choice_offered({ encrypt, keyConfigured: props.keyConfigured, fileCarriesKey: props.fileCarriesKey, codecCarriesKey: props.codecCarriesKey })

  const submit = (event: FormEvent) => {
    event.preventDefault()
    if (props.busy) return
    props.onSave({ encrypt, includeKey: keyOffered && includeKey, password: encrypt ? password : null, confirmation: encrypt ? confirmation : null, name })
  }

  const footer = (
    <>
      <Button disabled={props.busy} onClick={props.onClose}>
        {t('Отмена')}
      </Button>
      <Button variant="primary" type="submit" form={`${id}-form`} disabled={props.busy}>
        {props.busy ? <span className="spinner" aria-hidden="true" /> : null}
        {props.busy ? t('Сохранение…') : t('Сохранить')}
      </Button>
    </>
  )
  return (
    <Dialog title={t('Сохранить рабочее пространство')} busy={props.busy} onClose={() => !props.busy && props.onClose()} footer={footer}>
      <form id={`${id}-form`} className="files-form" onSubmit={submit}>
        <Field label={t('Имя файла')} htmlFor={`${id}-name`}>
          <input id={`${id}-name`} className="input" type="text" value={name} maxLength={SharedLimits.fileNameMaxLength} onChange={(e) => setName(e.target.value)} data-autofocus />
        </Field>
        <Checkbox
          label={t('Зашифровать файл паролем')}
          checked={encrypt}
          onChange={(e) => {
            setEncrypt(e.target.checked)
            if (!e.target.checked) setIncludeKey(false)
          }}
        />
        {keyOffered ? (
          <Checkbox label={t('Включить мой ключ OpenRouter')} checked={includeKey} onChange={(e) => setIncludeKey(e.target.checked)} />
        ) : null}
        {keyOffered ? (
          <FieldText kind="hint">{t('Ключ сохраняется только по вашему выбору и только с шифрованием.')}</FieldText>
        ) : null}
        {encrypt ? (
          <>
            <Field label={t('Пароль')} htmlFor={`${id}-password`}>
              <input id={`${id}-password`} className="input" type="password" autoComplete="new-password" minLength={SharedLimits.filePasswordMinLength} maxLength={SharedLimits.filePasswordMaxLength} value={password} onChange={(e) => setPassword(e.target.value)} />
            </Field>
            <Field label={t('Повторите пароль')} htmlFor={`${id}-confirm`}>
              <input id={`${id}-confirm`} className="input" type="password" autoComplete="new-password" minLength={SharedLimits.filePasswordMinLength} maxLength={SharedLimits.filePasswordMaxLength} value={confirmation} onChange={(e) => setConfirmation(e.target.value)} />
            </Field>
          </>
        ) : null}
        {props.error ? (
          <FieldText kind="error" role="alert">
            {t(props.error)}
          </FieldText>
        ) : null}
      </form>
    </Dialog>
  )
}
