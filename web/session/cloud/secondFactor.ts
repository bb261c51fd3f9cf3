// The second factor of a signed-in account as store state: the demand for a fresh code a call raised, the
// code typed for a sign-in or a step-up, connecting an authenticator (its QR code and secret) and removing
// one. One operation runs at a time, with an abort controller that `start_over` aborts (the panel closed,
// the account changed); a call it started before is no longer heard.
import { msg } from '../../engine/i18n/messages'
import { isAbortError } from '../../host/contract/cloudError'
import type { CloudSessionValue } from '../../host/contract/cloudSessionValue'
import { mfaOf, secondFactorFailure, verifiedTotpOf, type Factor } from './factors'

export interface Enrolment {
  id: string
  /** The authenticator URI the QR code shows. */
  uri: string
  /** The secret for entering by hand. */
  secret: string
  /** The QR code as an image address; null when it could not be drawn. */
  qr: string | null
}

export interface SecondFactorState {
  /** A call asked for a fresh second-factor code; `stepUp` forces one even when none is required. */
  demanded: boolean
  stepUp: boolean
  /** The digits typed, at most six. */
  code: string
  /** The authenticator chosen for the code; "" for the first verified one. */
  chosen: string
  enrolment: Enrolment | null
  /** The verified factor whose removal waits for a code. */
  removing: Factor | null
  /** The box that confirms disabling the last verified factor. */
  confirmLast: boolean
  running: boolean
  message: string
  error: string
}

export const INITIAL_SECOND_FACTOR: SecondFactorState = {
  demanded: false,
  stepUp: false,
  code: '',
  chosen: '',
  enrolment: null,
  removing: null,
  confirmLast: false,
  running: false,
  message: '',
  error: '',
}

export const CODE_LENGTH = 6
const DEFAULT_NAME = 'My authenticator'

export const FACTOR_ENABLED = msg('Двухфакторная защита включена.')
export const REMOVAL_CONFIRMED = msg('Удаление подтверждено. Войдите в облако снова.')

export interface SecondFactorHost {
  /** The second factor's part of the cloud slice, read afresh and replaced as a whole. */
  state(): SecondFactorState
  publish(state: SecondFactorState): void
  /** The account's session value, whose factors the operations work on. */
  session(): CloudSessionValue | null
  verify(factorId: string, code: string, signal: AbortSignal): Promise<unknown>
  enroll(name: string, signal: AbortSignal): Promise<{ id: string; uri: string; secret?: string | undefined }>
  unenroll(factorId: string, signal: AbortSignal): Promise<{ reauthenticationRequired?: boolean | undefined }>
  check_cloud_account(): Promise<void>
  /** The demanded code was given. */
  challenged(): void
  /** Draws an authenticator URI as a QR image address; null where the page cannot draw. */
  drawQrCode: ((uri: string) => Promise<string>) | null
}

export function createSecondFactor(host: SecondFactorHost) {
  const factor = () => host.state()
  const set = (patch: Partial<SecondFactorState>) => host.publish({ ...factor(), ...patch })
  let operation: AbortController | null = null
  const verifiedTotp = () => verifiedTotpOf(mfaOf(host.session() ?? { user: null, organizations: [] }).factors)

  /** Runs one operation; `work` writes through `write`, which the operation's abort silences. */
  async function run(verifying: boolean, work: (signal: AbortSignal, write: (patch: Partial<SecondFactorState>) => void) => Promise<void>): Promise<void> {
    if (factor().running) return
    const controller = new AbortController()
    operation = controller
    const live = () => operation === controller
    const write = (patch: Partial<SecondFactorState>) => {
      if (live()) set(patch)
    }
    set({ running: true, message: '', error: '' })
    try {
      await work(controller.signal, write)
    } catch (e) {
      if (!isAbortError(e)) write({ error: secondFactorFailure(e, verifying), code: '' })
    } finally {
      write({ running: false })
      if (live()) operation = null
    }
  }

  return {
    /** Keeps only digits, at most six. */
    set_code: (text: string) => set({ code: text.replace(/\D/g, '').slice(0, CODE_LENGTH) }),
    choose: (factorId: string) => set({ chosen: factorId }),
    ask_removal: (removing: Factor | null) => set({ removing }),
    set_confirm_last: (confirmLast: boolean) => set({ confirmLast }),

    /** Answers the code a sign-in or a step-up asks for. */
    challenge: () =>
      run(true, async (signal, write) => {
        await host.verify(factor().chosen || verifiedTotp()[0]?.id || '', factor().code, signal)
        write({ code: '' })
        host.challenged()
        await host.check_cloud_account()
      }),

    /** Starts connecting an authenticator under the typed device name. */
    connect: (name: string) =>
      run(false, async (signal, write) => {
        const reply = await host.enroll(name.trim() || DEFAULT_NAME, signal)
        let qr: string | null = null
        try {
          qr = host.drawQrCode ? await host.drawQrCode(reply.uri) : null
        } catch {
          qr = null
        }
        write({ enrolment: { id: reply.id, uri: reply.uri, secret: reply.secret ?? '', qr } })
      }),

    /** Verifies the new authenticator with its first code. */
    finish_enrolment: () =>
      run(true, async (signal, write) => {
        const enrolment = factor().enrolment
        if (!enrolment) return
        await host.verify(enrolment.id, factor().code, signal)
        write({ code: '', enrolment: null, message: FACTOR_ENABLED })
        await host.check_cloud_account()
      }),

    cancel_enrolment: () =>
      run(false, async (signal, write) => {
        const enrolment = factor().enrolment
        if (!enrolment) return
        await host.unenroll(enrolment.id, signal)
        write({ enrolment: null, code: '' })
        await host.check_cloud_account()
      }),

    /** Removes a factor: a verified one only after a fresh code from a verified authenticator. */
    remove: (removed: Factor) =>
      run(removed.status === 'verified', async (signal, write) => {
        if (removed.status === 'verified') await host.verify(verifiedTotp()[0]?.id ?? removed.id, factor().code, signal)
        const reply = await host.unenroll(removed.id, signal)
        write({ removing: null, code: '', confirmLast: false, ...(reply.reauthenticationRequired ? { message: REMOVAL_CONFIRMED } : {}) })
        await host.check_cloud_account()
      }),

    /** Aborts the running operation and shows the section afresh; a demand for a code stays. */
    start_over(): void {
      operation?.abort()
      operation = null
      const { demanded, stepUp } = factor()
      host.publish({ ...INITIAL_SECOND_FACTOR, demanded, stepUp })
    },
  }
}
