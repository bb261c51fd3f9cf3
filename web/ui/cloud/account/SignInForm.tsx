// Signing in with e-mail and password, the check of a sign-in the service
// accepted but could not confirm yet, the confirmation e-mail, and account
// creation and recovery handed to the service's website.
import { useId, useState, type FormEvent } from 'react'
import { t } from '../../../engine/i18n'
import { msg } from '../../../engine/i18n/messages'
import type { OperationOutcome } from '../../../host/services/outcomes'
import { CloudError, isAbortError } from '../../../session/cloud/cloudErrors'
import { Button } from '../../kit/Button'
import { Field } from '../../kit/Field'
import { Notice } from '../../kit/Notice'
import { usePlannerStore } from '../../kit/usePlanner'
import { signInFailureMessage } from '../cloudMessages'
import { secondsLeft, useNow } from './useNow'

export type SignInMode = 'signin' | 'signup' | 'recover' | 'confirmation'

const TEXT_MAX = 200
const SIGNUP_PASSWORD_MIN = 12
const DEFAULT_LOCK_S = 60
const RESEND_GAP_S = 60

const SIGN_IN = msg('Войти')
const CREATE = msg('Создать бесплатный аккаунт')
const RECOVER = msg('Отправить инструкции для восстановления')
const WAIT = msg('Повторите через {p0} с.')
const PENDING = msg('Вход принят, но сеанс пока не удалось проверить. Нажмите «Обновить статус», а не отправляйте форму снова.')
const OTHER_ACCOUNT = msg('В этом браузере открыт другой аккаунт. Войдите в аккаунт из письма, чтобы продолжить.')
const RECOVERY_SENT = msg('Если аккаунт с этой почтой существует, инструкции по восстановлению отправлены.')
const RESENT = msg('Если эта почта ещё ждёт подтверждения, письмо отправлено. Проверьте входящие и папку «Спам».')
const REMEMBER_NOTE = msg('По умолчанию выключено. Вход хранится в защищённом хранилище системы; без этого выбора он исчезает при закрытии приложения.')
const REMEMBER_UNAVAILABLE = msg('Недоступно: хранилище системы сейчас не может принять вход. Он будет действовать до закрытия приложения.')
const WEBSITE_DONE = msg('Завершите шаги на сайте. Вход в браузере не подключает приложение автоматически: когда закончите, вернитесь сюда и войдите в приложении с той же почтой.')
const BROWSER_FAILED = msg('Не удалось открыть браузер.')

export interface RememberChoice {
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
  openWebsite: ((mode: 'signup' | 'recover') => Promise<OperationOutcome>) | null
  busy: boolean
  onBusy(busy: boolean): void
}

export function SignInForm({ cloudEnabled, remember, openWebsite, busy, onBusy }: SignInFormProps) {
  const cloud = usePlannerStore().cloud
  const [mode, setModeState] = useState<SignInMode>('signin')
  const [email, setEmail] = useState('')
  const [password, setPassword] = useState('')
  const [confirmationEmail, setConfirmationEmail] = useState('')
  const [pendingId, setPendingId] = useState<string | null>(null)
  const [submitAt, setSubmitAt] = useState(0)
  const [resendAt, setResendAt] = useState(0)
  const [message, setMessage] = useState('')
  const [error, setError] = useState('')
  const [canResend, setCanResend] = useState(false)
  const [website, setWebsite] = useState<'idle' | 'opened'>('idle')
  const rememberId = useId()
  const now = useNow(submitAt, resendAt)
  const submitWait = secondsLeft(submitAt, now)
  const resendWait = Math.max(submitWait, secondsLeft(resendAt, now))

  const setMode = (next: SignInMode) => {
    setModeState(next)
    setPendingId(null)
    setMessage('')
    setError('')
    setPassword('')
    setCanResend(false)
    setWebsite('idle')
  }

  const lockAfter = (e: unknown) => {
    if (e instanceof CloudError && e.status === 429) setSubmitAt(Date.now() + (e.retryAfterSeconds ?? DEFAULT_LOCK_S) * 1000)
  }

  const run = async (work: () => Promise<void>) => {
    onBusy(true)
    setMessage('')
    setError('')
    try {
      await work()
    } finally {
      onBusy(false)
    }
  }

  const submit = (event: FormEvent) => {
    event.preventDefault()
    if (busy || pendingId !== null || submitWait > 0 || !cloudEnabled) return
    const address = email.trim()
    void run(async () => {
      try {
        if (mode === 'recover') {
          await cloud.recoverPassword(address)
          setMessage(RECOVERY_SENT)
          return
        }
        const reply = await cloud.signIn(mode === 'signup' ? 'signup' : 'signin', address, password)
        if ('confirmationRequired' in reply && reply.confirmationRequired && !('user' in reply && reply.user)) {
          setMode('confirmation')
          setConfirmationEmail(address)
          return
        }
        setPassword('')
        cloud.accept_cloud_session(reply)
      } catch (e) {
        if (e instanceof CloudError && e.code === 'auth_session_pending' && e.expectedUserId) {
          setPendingId(e.expectedUserId)
          if (e.retryAfterSeconds !== undefined) setSubmitAt(Date.now() + e.retryAfterSeconds * 1000)
          setMessage(PENDING)
          return
        }
        if (isAbortError(e)) return
        setCanResend(e instanceof CloudError && e.code === 'email_confirmation_required')
        lockAfter(e)
        setError(signInFailureMessage(e))
      }
    })
  }

  const resend = () => {
    if (busy || resendWait > 0) return
    const address = mode === 'confirmation' ? confirmationEmail : email.trim()
    void run(async () => {
      try {
        await cloud.resendConfirmation(address)
        setMessage(RESENT)
        setResendAt(Date.now() + RESEND_GAP_S * 1000)
      } catch (e) {
        if (isAbortError(e)) return
        lockAfter(e)
        setError(signInFailureMessage(e))
      }
    })
  }

  const checkStatus = () => {
    if (busy || pendingId === null || submitWait > 0) return
    void run(async () => {
      try {
        const session = await cloud.sessionStatus()
        if (session.user?.id !== pendingId) {
          setError(OTHER_ACCOUNT)
          return
        }
        setPendingId(null)
        cloud.accept_cloud_session(session)
      } catch (e) {
        if (isAbortError(e)) return
        lockAfter(e)
        setError(signInFailureMessage(e))
      }
    })
  }

  const goToWebsite = (which: 'signup' | 'recover') => {
    if (!openWebsite) return
    setError('')
    void openWebsite(which).then((outcome) => {
      if (outcome.status === 'ok') setWebsite('opened')
      else if (outcome.status === 'error') setError(BROWSER_FAILED)
    })
  }

  const waitLabel = (label: string, seconds: number) => (seconds > 0 ? t(WAIT, { p0: seconds }) : t(label))
  const submitLabel = mode === 'signup' ? CREATE : mode === 'recover' ? RECOVER : SIGN_IN
  const passwordShort = mode === 'signup' && password.length < SIGNUP_PASSWORD_MIN
  const handedToWebsite = openWebsite !== null && (mode === 'signup' || mode === 'recover')

  return (
    <form className="cloud-signin" onSubmit={submit} noValidate data-testid="cloud-signin">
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
          <p>{t(msg('Мы отправили письмо на {p0}. Подтвердите адрес по ссылке из письма, затем войдите.'), { p0: confirmationEmail })}</p>
          <Button disabled={busy || resendWait > 0} onClick={resend}>
            {waitLabel(msg('Отправить письмо подтверждения ещё раз'), resendWait)}
          </Button>
        </>
      ) : handedToWebsite ? (
        <>
          <p>
            <strong>{t(mode === 'signup' ? msg('Создайте аккаунт на сайте') : msg('Сбросьте пароль на сайте'))}</strong>
          </p>
          <Button variant="primary" onClick={() => goToWebsite(mode)}>
            {t(msg('Открыть сайт'))}
          </Button>
          {website === 'opened' ? <p>{t(WEBSITE_DONE)}</p> : null}
        </>
      ) : (
        <>
          <Field label={t(msg('Электронная почта'))}>
            <input className="input" type="email" autoComplete="username" maxLength={TEXT_MAX} value={email} onChange={(e) => setEmail(e.target.value)} disabled={busy} />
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
          {mode === 'signin' && remember ? (
            <div>
              <label className="checkbox">
                <input
                  type="checkbox"
                  aria-describedby={`${rememberId}-hint`}
                  checked={remember.available && remember.value}
                  disabled={!remember.available || busy}
                  onChange={(e) => remember.set(e.target.checked)}
                />
                <span>{t(msg('Запомнить вход на этом компьютере'))}</span>
              </label>
              <p id={`${rememberId}-hint`} className="field__hint">
                {t(remember.available ? REMEMBER_NOTE : REMEMBER_UNAVAILABLE)}
              </p>
            </div>
          ) : null}
          {pendingId !== null ? (
            <Button variant="primary" disabled={busy || submitWait > 0} onClick={checkStatus}>
              {waitLabel(msg('Обновить статус'), submitWait)}
            </Button>
          ) : (
            <Button type="submit" variant="primary" disabled={busy || submitWait > 0 || !cloudEnabled || email.trim() === '' || (mode !== 'recover' && password === '') || passwordShort}>
              {waitLabel(submitLabel, submitWait)}
            </Button>
          )}
          {canResend ? (
            <Button disabled={busy || resendWait > 0} onClick={resend}>
              {waitLabel(msg('Отправить письмо подтверждения ещё раз'), resendWait)}
            </Button>
          ) : null}
        </>
      )}
      {message ? (
        <Notice tone="info" role="status">
          {t(message)}
        </Notice>
      ) : null}
      {error ? (
        <Notice tone="error" role="alert">
          {t(error)}
        </Notice>
      ) : null}
    </form>
  )
}
