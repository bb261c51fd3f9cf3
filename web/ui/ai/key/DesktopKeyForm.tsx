// The key form of the personal AI settings: the status card, the notice about an old keychain record, the
// password field the key is pasted into, the choice to remember it, and the delete question. The field is
// emptied after every submit, whatever the result: the page keeps no key text.
import { useId, useRef, useState, type FormEvent } from 'react'
import { t } from '../../../engine/i18n'
import { msg } from '../../../engine/i18n/messages'
import { AI_KEY_PREFIX } from '../../../generated/identity'
import { aiKeyNotice, isValidAiKeyForm, staleRecordNotice } from '../../../host/services/keyNotices'
import { Button } from '../../kit/Button'
import { Field } from '../../kit/Field'
import { Notice } from '../../kit/Notice'
import './aikey.css'
import { Checkbox } from '../../kit/Checkbox'
import { FieldText } from '../../kit/FieldText'

export interface KeyFormStatus {
  configured: boolean
  storage: string
  /** The vault state for choices: "available" only when the store keeps the key across restarts. */
  vault: string
  label: string | null
  staleVaultRecord?: string | undefined
}

export interface DesktopKeyFormProps {
  status: KeyFormStatus
  busy: boolean
  error: string | null
  onSave(secret: string, remember: boolean): void
  onRemove(): void
}

export const KEY_FORM_TEXTS = {
  heading: msg('Ваш ключ OpenRouter'),
  replace: msg('Заменить ключ'),
  paste: msg('Вставьте ключ'),
  remember: msg('Запомнить в защищённом системном хранилище'),
  rememberNote: msg('По умолчанию выключено. Без этого выбора ключ исчезнет при закрытии приложения.'),
  rememberUnavailable: msg('Недоступно: системное хранилище сейчас не может принять ключ.'),
  save: msg('Сохранить ключ'),
  remove: msg('Удалить ключ'),
  confirmGroup: msg('Подтвердите удаление ключа'),
  confirmText: msg('Удалить ключ из этого приложения? Запросы к AI прекратятся, пока вы снова не введёте ключ.'),
  keep: msg('Не удалять'),
  confirmRemove: msg('Да, удалить ключ'),
  format: msg('Ключ должен начинаться с {p0}, за которым следуют не менее 8 латинских букв, цифр, «_» или «-».'),
}

const TONES = { success: 'success', info: 'info', neutral: 'info' } as const

// Longer than the key limit, so that a key a little too long reaches the format check and its message.
const FIELD_MAX_LENGTH = 550

export function DesktopKeyForm({ status, busy, error, onSave, onRemove }: DesktopKeyFormProps) {
  const id = useId()
  const [text, setText] = useState('')
  const [remember, setRemember] = useState(false)
  const [formatError, setFormatError] = useState(false)
  const [confirming, setConfirming] = useState(false)
  const fieldRef = useRef<HTMLInputElement>(null)
  const deleteRef = useRef<HTMLButtonElement>(null)
  const notice = aiKeyNotice(status)
  const stale = staleRecordNotice('key', status.staleVaultRecord)
  const vaultBlocked = status.vault === 'locked' || status.vault === 'denied'

  const submit = (event: FormEvent) => {
    event.preventDefault()
    if (busy) return
    const valid = isValidAiKeyForm(text)
    setFormatError(!valid)
    if (valid) onSave(text.trim(), notice.canRemember && remember)
    else fieldRef.current?.focus()
    setText('')
    setRemember(false)
  }

  const shownError = formatError ? t(KEY_FORM_TEXTS.format, { p0: AI_KEY_PREFIX }) : error ? t(error) : null
  return (
    <section className="aikey-form" aria-labelledby={`${id}-heading`}>
      <h3 id={`${id}-heading`} className="aikey-form__heading">
        {t(KEY_FORM_TEXTS.heading)}
      </h3>
      <Notice tone={TONES[notice.tone]} className="aikey-card" data-testid="key-status">
        <strong className="aikey-card__title">{t(notice.title)}</strong>
        {status.configured && status.label ? <code className="aikey-card__label">{status.label}</code> : null}
        <p className="aikey-card__detail">{t(notice.detail)}</p>
      </Notice>
      {stale ? (
        <Notice tone="warning" className="aikey-card">
          <p className="aikey-card__detail">{t(stale.text)}</p>
          {stale.repeat ? (
            <Button size="sm" disabled={busy || vaultBlocked} onClick={onRemove}>
              {t(stale.repeat)}
            </Button>
          ) : null}
        </Notice>
      ) : null}
      <form className="aikey-form__body" onSubmit={submit} noValidate>
        <Field htmlFor={`${id}-key`} label={t(status.configured ? KEY_FORM_TEXTS.replace : KEY_FORM_TEXTS.paste)}>
          <input
            ref={fieldRef}
            id={`${id}-key`}
            className="input"
            type="password"
            name="openrouter-key"
            autoComplete="off"
            autoCapitalize="off"
            autoCorrect="off"
            spellCheck={false}
            maxLength={FIELD_MAX_LENGTH}
            placeholder={`${AI_KEY_PREFIX}…`}
            value={text}
            aria-invalid={formatError || undefined}
            // Without a key the key is what the user came to give; the dialog's focus starts here.
            {...(status.configured ? {} : { 'data-autofocus': true })}
            {...(shownError ? { 'aria-describedby': `${id}-error` } : {})}
            onChange={(event) => setText(event.target.value)}
          />
        </Field>
        <Checkbox label={t(KEY_FORM_TEXTS.remember)} checked={remember} disabled={!notice.canRemember} onChange={(event) => setRemember(event.target.checked)} />
        <FieldText kind="hint">{t(notice.canRemember ? KEY_FORM_TEXTS.rememberNote : KEY_FORM_TEXTS.rememberUnavailable)}</FieldText>
        {shownError ? (
          <FieldText id={`${id}-error`} kind="error" role="alert">
            {shownError}
          </FieldText>
        ) : null}
        <div className="aikey-form__actions">
          <Button variant="primary" type="submit" disabled={busy || text.trim() === ''}>
            {t(status.configured ? KEY_FORM_TEXTS.replace : KEY_FORM_TEXTS.save)}
          </Button>
          {status.configured ? (
            <Button ref={deleteRef} variant="danger" disabled={busy} aria-expanded={confirming} onClick={() => setConfirming(true)}>
              {t(KEY_FORM_TEXTS.remove)}
            </Button>
          ) : null}
        </div>
      </form>
      {status.configured && confirming ? (
        <div role="group" aria-label={t(KEY_FORM_TEXTS.confirmGroup)} className="aikey-confirm">
          <p>{t(KEY_FORM_TEXTS.confirmText)}</p>
          <div className="aikey-form__actions">
            <Button
              onClick={() => {
                setConfirming(false)
                deleteRef.current?.focus()
              }}
            >
              {t(KEY_FORM_TEXTS.keep)}
            </Button>
            <Button
              variant="danger"
              autoFocus
              disabled={busy}
              onClick={() => {
                setConfirming(false)
                onRemove()
              }}
            >
              {t(KEY_FORM_TEXTS.confirmRemove)}
            </Button>
          </div>
        </div>
      ) : null}
    </section>
  )
}
