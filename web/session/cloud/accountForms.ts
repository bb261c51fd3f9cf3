// The cloud panel's two account forms over the cloud client: the sign-in form and the second factor. Both
// start over when the panel closes and when the account's user changes, as a panel shown afresh would.
import { PRODUCT_WEB_ORIGIN } from '../../generated/identity'
import type { CloudClient } from '../../host/services/cloud/cloudClient'
import type { CloudPort } from '../../host/services/cloud/desktopCloud'
import type { OperationOutcome } from '../../host/services/outcomes'
import type { CloudAccount, CloudAccountState } from './cloudAccount'
import { createSecondFactor, type SecondFactorState } from './secondFactor'
import { createSignInForm, type SignInState } from './signInForm'

export interface AccountFormsHost {
  account(): CloudAccountState
  signIn: { state(): SignInState; publish(state: SignInState): void }
  secondFactor: { state(): SecondFactorState; publish(state: SecondFactorState): void }
  client: CloudClient
  /** The page's one cloud account; null where the build carries no cloud broker. */
  cloudAccount: CloudAccount | null
  port: Pick<CloudPort, 'remember' | 'setRemember'> | null
  now(): number
  openExternal(link: string): Promise<OperationOutcome>
  /** The interface language, for the website's pages. */
  language(): string
  panelOpen(): boolean
  subscribe(listener: () => void): () => void
  drawQrCode: ((uri: string) => Promise<string>) | null
  /** The demanded second-factor code was given. */
  challenged(): void
}

export function createAccountForms(host: AccountFormsHost) {
  const { client, cloudAccount, port } = host
  const expectedUserId = () => host.account().user?.id ?? ''
  const check_cloud_account = () => cloudAccount?.check_cloud_account() ?? Promise.resolve()

  const signIn = createSignInForm({
    ...host.signIn,
    panelBusy: () => host.secondFactor.state().running,
    cloudEnabled: () => host.account().config?.enabled !== false,
    now: () => host.now(),
    signIn: (mode, email, password) => client.request(mode === 'signup' ? 'POST /register' : 'POST /session', { body: { email, password } }),
    recoverPassword: (email) => client.request('POST /password/recover', { body: { email } }),
    resendConfirmation: (email) => client.request('POST /email/resend', { body: { email } }),
    sessionStatus: () => client.request('GET /session', {}),
    accept_cloud_session: (value) => cloudAccount?.accept_cloud_session(value),
    // On the desktop, creating an account and recovering a password happen on the service's website.
    openWebsite: port ? () => host.openExternal(`${PRODUCT_WEB_ORIGIN}/app/?lang=${encodeURIComponent(host.language())}`) : null,
    rememberFlag: port ? { get: () => port.remember(), set: (flag) => port.setRemember(flag) } : null,
  })
  const secondFactor = createSecondFactor({
    ...host.secondFactor,
    session: () => host.account().session,
    enroll: (name, signal) => client.request('POST /mfa/enroll', { body: { name, expectedUserId: expectedUserId() }, signal }),
    verify: (factorId, code, signal) => client.request('POST /mfa/verify', { body: { factorId, code, expectedUserId: expectedUserId() }, signal }),
    unenroll: (factorId, signal) => client.request('POST /mfa/unenroll', { body: { factorId, expectedUserId: expectedUserId() }, signal }),
    check_cloud_account,
    challenged: host.challenged,
    drawQrCode: host.drawQrCode,
  })

  /** Watches the panel and the account's user; returns the function that stops watching. */
  function watch(): () => void {
    let panelWasOpen = host.panelOpen()
    let user = host.account().user?.id
    // A session the host moved (even by a call of this panel that failed) empties the account's user
    // until the check it starts answers: that is no change of account, and the forms keep what they show.
    const userNow = () => {
      const account = host.account()
      return account.user?.id ?? (account.status === 'checking' ? user : undefined)
    }
    return host.subscribe(() => {
      const open = host.panelOpen()
      const now = userNow()
      const closed = panelWasOpen && !open
      const changed = now !== user
      panelWasOpen = open
      user = now
      if (!closed && !changed) return
      signIn.start_over()
      secondFactor.start_over()
    })
  }

  return { signIn, secondFactor, check_cloud_account, watch }
}
