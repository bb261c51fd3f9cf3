// Signing in with e-mail and password, the check of a sign-in the service
// accepted but could not confirm yet, the confirmation e-mail, and account
// creation and recovery handed to the service's website: a view over the cloud
// slice's sign-in form. The password stays here and goes only to the submit.
import { useId, useState, type FormEvent } from 'react'
import { t } from '../../../engine/i18n'
import { msg } from '../../../engine/i18n/messages'
import type { SignInState } from '../../../session/cloud/signInForm'
import { Button } from '../../kit/Button'
import { Field } from '../../kit/Field'
import { Notice } from '../../kit/Notice'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { Checkbox } from '../../kit/Checkbox'
import { FieldText } from '../../kit/FieldText'
import { secondsLeft, useNow } from './useNow'

const TEXT_MAX = 200
const SIGNUP_PASSWORD_MIN = 12

const SIGN_IN = msg('Войти')
const CREATE = msg('Создать бесплатный аккаунт')
const RECOVER = msg('Отправить инструкции для восстановления')
const WAIT = msg('Повторите через {p0} с.')
const RESEND = msg('Отправить письмо подтверждения ещё раз')
const REMEMBER_NOTE = msg('По умолчанию выключено. Вход хранится в защищённом хранилище системы; без этого выбора он исчезает при закрытии приложения.')
const REMEMBER_UNAVAILABLE = msg('Недоступно: хранилище системы сейчас не может принять вход. Он будет действовать до закрытия приложения.')
const WEBSITE_DONE = msg('Завершите шаги на сайте. Вход в браузере не подключает приложение автоматически: когда закончите, вернитесь сюда и войдите в приложении с той же почтой.')

export interface SignInFormProps {
  /** A call of the panel runs. */
  busy: boolean
  /** The panel checks the account: the fields take typing, and sending waits for the answer. */
  checking: boolean
  /** The desktop's cloud: the remember choice is offered, and account creation and recovery go to the website. */
  desktop: boolean
}

const waitLabel = (label: string, seconds: number) => (seconds > 0 ? t(WAIT, { p0: seconds }) : t(label))

/** The typed password, forgotten whenever the form's count of drops moves on. */
function usePassword(drops: number): [string, (text: string) => void] {
  const [typed, setTyped] = useState({ drops, text: '' })
  return [typed.drops === drops ? typed.text : '', (text) => setTyped({ drops, text })]
}

export function SignInForm({ busy, checking, desktop }: SignInFormProps) {
  const flow = usePlannerStore().cloud.sign_in
  const form = usePlanner((s) => s.cloud.signIn)
  const cloudEnabled = usePlanner((s) => s.cloud.account.config?.enabled !== false)
  const { mode } = form
  const [password, setPassword] = usePassword(form.passwordDrops)
  const now = useNow(form.submitAt, form.resendAt)
  const submitWait = secondsLeft(form.submitAt, now)
  const resendWait = Math.max(submitWait, secondsLeft(form.resendAt, now))
  const submitLabel = mode === 'signup' ? CREATE : mode === 'recover' ? RECOVER : SIGN_IN
  const passwordShort = mode === 'signup' && password.length < SIGNUP_PASSWORD_MIN
  const handedToWebsite = desktop && (mode === 'signup' || mode === 'recover')
  const submit = (event: FormEvent) => {
    event.preventDefault()
    if (!checking) void flow.submit(password)
  }
  const resendButton = (
    <Button disabled={busy || resendWait > 0} onClick={() => void flow.resend()}>
      {waitLabel(RESEND, resendWait)}
    </Button>
  )

  return (
    <form className="cloud-signin" onSubmit={submit} noValidate data-testid="cloud-signin" aria-busy={checking}>
      <div className="cloud-signin__modes" role="group">
        {mode !== 'signin' ? (
          <Button variant="ghost" onClick={() => flow.set_mode('signin')}>
            {t(msg('Вернуться ко входу'))}
          </Button>
        ) : (
          <>
            <Button variant="ghost" onClick={() => flow.set_mode('signup')}>
              {t(msg('Создать аккаунт'))}
            </Button>
            <Button variant="ghost" onClick={() => flow.set_mode('recover')}>
              {t(msg('Забыли пароль?'))}
            </Button>
          </>
        )}
      </div>

      {mode === 'confirmation' ? (
        <>
          <p>{t(msg('Мы отправили письмо на {p0}. Подтвердите адрес по ссылке из письма, затем войдите.'), { p0: form.confirmationEmail })}</p>
          {resendButton}
        </>
      ) : handedToWebsite ? (
        <>
          <p>
            <strong>{t(mode === 'signup' ? msg('Создайте аккаунт на сайте') : msg('Сбросьте пароль на сайте'))}</strong>
          </p>
          <Button variant="primary" onClick={() => void flow.go_to_website(mode)}>
            {t(msg('Открыть сайт'))}
          </Button>
          {form.websiteOpened ? <p>{t(WEBSITE_DONE)}</p> : null}
        </>
      ) : (
        <>
          <Field label={t(msg('Электронная почта'))}>
            <input className="input" type="email" autoComplete="username" maxLength={TEXT_MAX} value={form.email} onChange={(e) => flow.set_email(e.target.value)} disabled={busy} />
          </Field>
          {mode !== 'recover' ? (
            <Field label={t(msg('Пароль'))} {...(mode === 'signup' ? { hint: t(msg('Не менее 12 символов.')) } : {})}>
              <input
                className="input"
                type="password"
                autoComplete={mode === 'signup' ? 'new-password' : 'current-password'}
                maxLength={TEXT_MAX}
                value={password}
                onChange={(e) => setPassword(e.target.value)}
                disabled={busy}
              />
            </Field>
          ) : null}
          {mode === 'signin' && desktop ? <RememberSignIn form={form} busy={busy} onChange={flow.set_remember} /> : null}
          {form.pendingId !== null ? (
            <Button variant="primary" disabled={busy || checking || submitWait > 0} onClick={() => void flow.check_status()}>
              {waitLabel(msg('Обновить статус'), submitWait)}
            </Button>
          ) : (
            <Button type="submit" variant="primary" disabled={busy || checking || submitWait > 0 || !cloudEnabled || form.email.trim() === '' || (mode !== 'recover' && password === '') || passwordShort}>
              {waitLabel(submitLabel, submitWait)}
            </Button>
          )}
          {form.canResend ? resendButton : null}
        </>
      )}
      {form.message ? (
        <Notice tone="info" role="status">
          {t(form.message)}
        </Notice>
      ) : null}
      {form.error ? (
        <Notice tone="error" role="alert">
          {t(form.error)}
        </Notice>
      ) : null}
    </form>
  )
}

/** The desktop's choice to keep the sign-in in the system's secure storage; it needs a vault, as the AI key's status last said of it. */
function RememberSignIn({ form, busy, onChange }: { form: SignInState; busy: boolean; onChange(flag: boolean): void }) {
  const id = useId()
  const available = usePlanner((s) => (s.aiKey.status?.vault.state ?? 'unavailable') === 'available')
  return (
    <div>
      <Checkbox label={t(msg('Запомнить вход на этом компьютере'))} aria-describedby={`${id}-hint`} checked={available && form.remember} disabled={!available || busy} onChange={(e) => onChange(e.target.checked)} />
      <FieldText id={`${id}-hint`} kind="hint">
        {t(available ? REMEMBER_NOTE : REMEMBER_UNAVAILABLE)}
      </FieldText>
    </div>
  )
}
