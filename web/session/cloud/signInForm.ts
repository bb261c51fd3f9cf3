// The sign-in form's flow as store state: its mode, the typed e-mail, the waits the service asked for, the
// check of a sign-in it accepted but could not confirm yet, the confirmation e-mail and the hand-over to the
// website. The password never enters the store: the form keeps it and hands it to `submit`, and
// `passwordDrops` tells the form when to forget it.
import { msg } from '../../engine/i18n/messages'
import { CloudError, isAbortError } from '../../host/contract/cloudError'
import type { OperationOutcome } from '../../host/services/outcomes'
import { signInFailureMessage } from './cloudMessages'

export type SignInMode = 'signin' | 'signup' | 'recover' | 'confirmation'
export type WebsiteMode = 'signup' | 'recover'

export interface SignInState {
  mode: SignInMode
  email: string
  /** The address a registration sent its confirmation e-mail to. */
  confirmationEmail: string
  /** The account of a sign-in the service accepted but could not confirm yet. */
  pendingId: string | null
  /** Until when submitting and resending wait, in milliseconds since the epoch; 0 when they do not. */
  submitAt: number
  resendAt: number
  message: string
  error: string
  /** The last failure asked for a confirmed e-mail: the form offers to send it again. */
  canResend: boolean
  websiteOpened: boolean
  /** The choice to remember the sign-in on this computer, as last written to the desktop's cloud. */
  remember: boolean
  /** A call of the form runs. */
  busy: boolean
  /** Counts the times the typed password was to be forgotten: a mode change, a sign-in. */
  passwordDrops: number
}

export const INITIAL_SIGN_IN: SignInState = {
  mode: 'signin',
  email: '',
  confirmationEmail: '',
  pendingId: null,
  submitAt: 0,
  resendAt: 0,
  message: '',
  error: '',
  canResend: false,
  websiteOpened: false,
  remember: false,
  busy: false,
  passwordDrops: 0,
}

/**
 * The account waits for its e-mail to be confirmed: a registration sent the confirmation e-mail, or the last
 * sign-in was refused until the address is confirmed.
 */
export const awaits_email_confirmation = (form: Pick<SignInState, 'mode' | 'canResend'>): boolean => form.mode === 'confirmation' || form.canResend

const DEFAULT_LOCK_S = 60
const RESEND_GAP_S = 60

export const SIGN_IN_PENDING = msg('Вход принят, но сеанс пока не удалось проверить. Нажмите «Обновить статус», а не отправляйте форму снова.')
export const OTHER_ACCOUNT = msg('В этом браузере открыт другой аккаунт. Войдите в аккаунт из письма, чтобы продолжить.')
export const RECOVERY_SENT = msg('Если аккаунт с этой почтой существует, инструкции по восстановлению отправлены.')
export const RESENT = msg('Если эта почта ещё ждёт подтверждения, письмо отправлено. Проверьте входящие и папку «Спам».')
export const BROWSER_FAILED = msg('Не удалось открыть браузер.')

/** The service's answer to a sign-in or a registration. */
type SignInReply = { confirmationRequired?: boolean; user?: unknown }

export interface SignInHost {
  /** The form's part of the cloud slice, read afresh and replaced as a whole. */
  state(): SignInState
  publish(state: SignInState): void
  /** Another operation of the panel runs: the form waits for it. */
  panelBusy(): boolean
  /** The service answered that the cloud is enabled (or has not said otherwise yet). */
  cloudEnabled(): boolean
  now(): number
  signIn(mode: 'signin' | 'signup', email: string, password: string): Promise<SignInReply>
  recoverPassword(email: string): Promise<unknown>
  resendConfirmation(email: string): Promise<unknown>
  sessionStatus(): Promise<{ user: { id: string } | null }>
  accept_cloud_session(value: unknown): void
  /** Opens the service's website for creating an account or resetting a password; null where the flow stays in the page. */
  openWebsite: ((mode: WebsiteMode) => Promise<OperationOutcome>) | null
  /** The desktop's remember flag; null without a desktop cloud. */
  rememberFlag: { get(): boolean; set(flag: boolean): void } | null
}

export function createSignInForm(host: SignInHost) {
  const form = () => host.state()
  const set = (patch: Partial<SignInState>) => host.publish({ ...form(), ...patch })
  // A form started over (the panel closed, the account changed) takes no late answer of a call it started before.
  let generation = 0
  const waiting = (at: number) => at > host.now()

  const lockAfter = (e: unknown): Partial<SignInState> =>
    e instanceof CloudError && e.status === 429 ? { submitAt: host.now() + (e.retryAfterSeconds ?? DEFAULT_LOCK_S) * 1000 } : {}
  const failure = (e: unknown): Partial<SignInState> => ({ ...lockAfter(e), error: signInFailureMessage(e) })

  const modeChange = (mode: SignInMode): Partial<SignInState> => ({
    mode,
    pendingId: null,
    message: '',
    error: '',
    canResend: false,
    websiteOpened: false,
    passwordDrops: form().passwordDrops + 1,
  })

  /** Runs one call of the form; `work` returns what the form shows after it, unless the form started over meanwhile. */
  async function run(work: () => Promise<Partial<SignInState>>): Promise<void> {
    const started = generation
    set({ busy: true, message: '', error: '' })
    let outcome: Partial<SignInState> = {}
    try {
      outcome = await work()
    } finally {
      if (started === generation) set({ ...outcome, busy: false })
    }
  }

  const blocked = () => form().busy || host.panelBusy()

  return {
    set_mode: (mode: SignInMode) => set(modeChange(mode)),
    set_email: (email: string) => set({ email }),
    set_remember(flag: boolean): void {
      host.rememberFlag?.set(flag)
      set({ remember: flag })
    },

    /** Signs in, registers or asks for recovery instructions, as the mode says. */
    submit(password: string): Promise<void> {
      const { mode, email, pendingId, submitAt } = form()
      if (blocked() || pendingId !== null || waiting(submitAt) || !host.cloudEnabled()) return Promise.resolve()
      const address = email.trim()
      return run(async () => {
        try {
          if (mode === 'recover') {
            await host.recoverPassword(address)
            return { message: RECOVERY_SENT }
          }
          const reply = await host.signIn(mode === 'signup' ? 'signup' : 'signin', address, password)
          if (reply.confirmationRequired && !reply.user) return { ...modeChange('confirmation'), confirmationEmail: address }
          set({ passwordDrops: form().passwordDrops + 1 })
          host.accept_cloud_session(reply)
          return {}
        } catch (e) {
          if (e instanceof CloudError && e.code === 'auth_session_pending' && e.expectedUserId) {
            return {
              pendingId: e.expectedUserId,
              ...(e.retryAfterSeconds !== undefined ? { submitAt: host.now() + e.retryAfterSeconds * 1000 } : {}),
              message: SIGN_IN_PENDING,
            }
          }
          if (isAbortError(e)) return {}
          return { canResend: e instanceof CloudError && e.code === 'email_confirmation_required', ...failure(e) }
        }
      })
    },

    /** Sends the confirmation e-mail again: to the address of the registration in "confirmation" mode. */
    resend(): Promise<void> {
      const { mode, email, confirmationEmail, submitAt, resendAt } = form()
      if (blocked() || waiting(submitAt) || waiting(resendAt)) return Promise.resolve()
      const address = mode === 'confirmation' ? confirmationEmail : email.trim()
      return run(async () => {
        try {
          await host.resendConfirmation(address)
          return { message: RESENT, resendAt: host.now() + RESEND_GAP_S * 1000 }
        } catch (e) {
          return isAbortError(e) ? {} : failure(e)
        }
      })
    },

    /** Asks whether the sign-in the service accepted is confirmed now; another account's session does not sign in. */
    check_status(): Promise<void> {
      const { pendingId, submitAt } = form()
      if (blocked() || pendingId === null || waiting(submitAt)) return Promise.resolve()
      return run(async () => {
        try {
          const session = await host.sessionStatus()
          if (session.user?.id !== pendingId) return { error: OTHER_ACCOUNT }
          set({ pendingId: null })
          host.accept_cloud_session(session)
          return {}
        } catch (e) {
          return isAbortError(e) ? {} : failure(e)
        }
      })
    },

    /** Opens the website for the mode's step; once it opened, the form says how to come back. */
    async go_to_website(mode: WebsiteMode): Promise<void> {
      if (!host.openWebsite) return
      const started = generation
      set({ error: '' })
      const outcome = await host.openWebsite(mode)
      if (started !== generation) return
      if (outcome.status === 'ok') set({ websiteOpened: true })
      else if (outcome.status === 'error') set({ error: BROWSER_FAILED })
    },

    /** The form starts over, as a freshly shown one: its calls still running are no longer heard. */
    start_over(): void {
      generation += 1
      host.publish({ ...INITIAL_SIGN_IN, remember: host.rememberFlag?.get() ?? false, passwordDrops: form().passwordDrops + 1 })
    },
  }
}
