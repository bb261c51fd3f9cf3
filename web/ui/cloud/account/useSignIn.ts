// The sign-in form's flow: its mode, what was typed, the waits the service asked for, the check of a
// sign-in it accepted but could not confirm yet, the confirmation e-mail and the hand-over to the website.
import { useState, type FormEvent } from 'react'
import { msg } from '../../../engine/i18n/messages'
import type { OperationOutcome } from '../../../host/services/outcomes'
import { CloudError, isAbortError } from '../../../host/contract/cloudError'
import { usePlannerStore } from '../../kit/usePlanner'
import { signInFailureMessage } from '../cloudMessages'
import { secondsLeft, useNow } from './useNow'

type SignInMode = 'signin' | 'signup' | 'recover' | 'confirmation'
export type WebsiteMode = 'signup' | 'recover'

const DEFAULT_LOCK_S = 60
const RESEND_GAP_S = 60

const PENDING = msg('Вход принят, но сеанс пока не удалось проверить. Нажмите «Обновить статус», а не отправляйте форму снова.')
const OTHER_ACCOUNT = msg('В этом браузере открыт другой аккаунт. Войдите в аккаунт из письма, чтобы продолжить.')
const RECOVERY_SENT = msg('Если аккаунт с этой почтой существует, инструкции по восстановлению отправлены.')
const RESENT = msg('Если эта почта ещё ждёт подтверждения, письмо отправлено. Проверьте входящие и папку «Спам».')
const BROWSER_FAILED = msg('Не удалось открыть браузер.')

export interface SignInFlowOptions {
  cloudEnabled: boolean
  openWebsite: ((mode: WebsiteMode) => Promise<OperationOutcome>) | null
  busy: boolean
  onBusy(busy: boolean): void
}

export function useSignIn({ cloudEnabled, openWebsite, busy, onBusy }: SignInFlowOptions) {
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

  const fail = (e: unknown) => {
    lockAfter(e)
    setError(signInFailureMessage(e))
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
        fail(e)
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
        if (!isAbortError(e)) fail(e)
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
        if (!isAbortError(e)) fail(e)
      }
    })
  }

  const goToWebsite = (which: WebsiteMode) => {
    if (!openWebsite) return
    setError('')
    void openWebsite(which).then((outcome) => {
      if (outcome.status === 'ok') setWebsite('opened')
      else if (outcome.status === 'error') setError(BROWSER_FAILED)
    })
  }

  return {
    mode,
    setMode,
    email,
    setEmail,
    password,
    setPassword,
    confirmationEmail,
    pending: pendingId !== null,
    message,
    error,
    canResend,
    websiteOpened: website === 'opened',
    submitWait,
    resendWait,
    submit,
    resend,
    checkStatus,
    goToWebsite,
  }
}
