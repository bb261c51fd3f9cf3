// Signing in with e-mail and password, the check of a sign-in the service
// accepted but could not confirm yet, the confirmation e-mail, and account
// creation and recovery handed to the service's website.
import { useId } from 'react'
import { t } from '../../../engine/i18n'
import { msg } from '../../../engine/i18n/messages'
import type { OperationOutcome } from '../../../host/services/outcomes'
import { Button } from '../../kit/Button'
import { Field } from '../../kit/Field'
import { Notice } from '../../kit/Notice'
import { useSignIn, type WebsiteMode } from './useSignIn'
import { Checkbox } from '../../kit/Checkbox'
import { FieldText } from '../../kit/FieldText'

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

interface RememberChoice {
  value: boolean
  /** The vault's state word is "available". */
  available: boolean
  set(flag: boolean): void
}

export interface SignInFormProps {
  /** The service answered that the cloud is enabled. */
  cloudEnabled: boolean
  /** The desktop's remember choice; null without a desktop shell. */
  remember: RememberChoice | null
  /** Opens the service's website for `signup` or `recover`; absent where the flow stays in the page. */
  openWebsite: ((mode: WebsiteMode) => Promise<OperationOutcome>) | null
  busy: boolean
  onBusy(busy: boolean): void
}

const waitLabel = (label: string, seconds: number) => (seconds > 0 ? t(WAIT, { p0: seconds }) : t(label))

export function SignInForm({ cloudEnabled, remember, openWebsite, busy, onBusy }: SignInFormProps) {
  const flow = useSignIn({ cloudEnabled, openWebsite, busy, onBusy })
  const { mode, setMode, submitWait, resendWait } = flow
  const submitLabel = mode === 'signup' ? CREATE : mode === 'recover' ? RECOVER : SIGN_IN
  const passwordShort = mode === 'signup' && flow.password.length < SIGNUP_PASSWORD_MIN
  const handedToWebsite = openWebsite !== null && (mode === 'signup' || mode === 'recover')
  const resendButton = (
    <Button disabled={busy || resendWait > 0} onClick={flow.resend}>
      {waitLabel(RESEND, resendWait)}
    </Button>
  )

  return (
    <form className="cloud-signin" onSubmit={flow.submit} noValidate data-testid="cloud-signin">
      <div className="cloud-signin__modes" role="group">
        {mode !== 'signin' ? (
          <Button variant="ghost" onClick={() => setMode('signin')}>
            {t(msg('Вернуться ко входу'))}
          </Button>
        ) : (
          <>
            <Button variant="ghost" onClick={() => setMode('signup')}>
              {t(msg('Создать аккаунт'))}
            </Button>
            <Button variant="ghost" onClick={() => setMode('recover')}>
              {t(msg('Забыли пароль?'))}
            </Button>
          </>
        )}
      </div>

      {mode === 'confirmation' ? (
        <>
          <p>{t(msg('Мы отправили письмо на {p0}. Подтвердите адрес по ссылке из письма, затем войдите.'), { p0: flow.confirmationEmail })}</p>
          {resendButton}
        </>
      ) : handedToWebsite ? (
        <>
          <p>
            <strong>{t(mode === 'signup' ? msg('Создайте аккаунт на сайте') : msg('Сбросьте пароль на сайте'))}</strong>
          </p>
          <Button variant="primary" onClick={() => flow.goToWebsite(mode)}>
            {t(msg('Открыть сайт'))}
          </Button>
          {flow.websiteOpened ? <p>{t(WEBSITE_DONE)}</p> : null}
        </>
      ) : (
        <>
          <Field label={t(msg('Электронная почта'))}>
            <input className="input" type="email" autoComplete="username" maxLength={TEXT_MAX} value={flow.email} onChange={(e) => flow.setEmail(e.target.value)} disabled={busy} />
          </Field>
          {mode !== 'recover' ? (
            <Field label={t(msg('Пароль'))} {...(mode === 'signup' ? { hint: t(msg('Не менее 12 символов.')) } : {})}>
              <input
                className="input"
                type="password"
                autoComplete={mode === 'signup' ? 'new-password' : 'current-password'}
                maxLength={TEXT_MAX}
                value={flow.password}
                onChange={(e) => flow.setPassword(e.target.value)}
                disabled={busy}
              />
            </Field>
          ) : null}
          {mode === 'signin' && remember ? <RememberSignIn remember={remember} busy={busy} /> : null}
          {flow.pending ? (
            <Button variant="primary" disabled={busy || submitWait > 0} onClick={flow.checkStatus}>
              {waitLabel(msg('Обновить статус'), submitWait)}
            </Button>
          ) : (
            <Button type="submit" variant="primary" disabled={busy || submitWait > 0 || !cloudEnabled || flow.email.trim() === '' || (mode !== 'recover' && flow.password === '') || passwordShort}>
              {waitLabel(submitLabel, submitWait)}
            </Button>
          )}
          {flow.canResend ? resendButton : null}
        </>
      )}
      {flow.message ? (
        <Notice tone="info" role="status">
          {t(flow.message)}
        </Notice>
      ) : null}
      {flow.error ? (
        <Notice tone="error" role="alert">
          {t(flow.error)}
        </Notice>
      ) : null}
    </form>
  )
}

/** The desktop's choice to keep the sign-in in the system's secure storage. */
function RememberSignIn({ remember, busy }: { remember: RememberChoice; busy: boolean }) {
  const id = useId()
  return (
    <div>
      <Checkbox label={t(msg('Запомнить вход на этом компьютере'))} aria-describedby={`${id}-hint`} checked={remember.available && remember.value} disabled={!remember.available || busy} onChange={(e) => remember.set(e.target.checked)} />
      <FieldText id={`${id}-hint`} kind="hint">
        {t(remember.available ? REMEMBER_NOTE : REMEMBER_UNAVAILABLE)}
      </FieldText>
    </div>
  )
}
