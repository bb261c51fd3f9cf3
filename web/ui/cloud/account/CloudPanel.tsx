// The cloud panel: what the account state means, signing in and out, and,
// for a signed-in user, the cloud copies.
import { useEffect, useState } from 'react'
import { t } from '../../../engine/i18n'
import { msg } from '../../../engine/i18n/messages'
import { cloudNotice, cloudNoticeState, cloudActionLabels } from '../../../host/services/accountNotices'
import { staleRecordNotice } from '../../../host/services/keyNotices'
import { Button } from '../../kit/Button'
import { Dialog } from '../../kit/Dialog'
import { Notice } from '../../kit/Notice'
import { useCloudAccount } from '../../kit/useCloudAccount'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { SignInForm } from './SignInForm'
import { SignOutDialog } from './SignOutDialog'
import { mfaOf } from '../../../session/cloud/factors'
import { noticeSession } from '../../../session/cloud/accountSession'
import { awaits_email_confirmation } from '../../../session/cloud/signInForm'
import { SecondFactor } from './SecondFactor'
import './cloudPanel.css'
import { CloudCopiesMount } from '../copies/CloudCopiesMount'

const TONES = { neutral: 'info', info: 'info', warning: 'warning', success: 'success' } as const
const UNAVAILABLE_CODES = new Set(['unavailable', 'cloud_config_unavailable', 'invalid_cloud_config', 'invalid_cloud_session', 'session_busy'])

export interface CloudPanelProps {
  /** The build carries the cloud broker. */
  enabled: boolean
  /** Why the panel opened, e.g. a share that needs a sign-in. */
  reason?: string | undefined
  /** The question how to sign out is open over the panel (its button, or the menu's "Sign out…"). */
  signingOut?: boolean
  onSigningOut?(open: boolean): void
  onClose(): void
}

export function CloudPanel({ enabled, reason, signingOut = false, onSigningOut, onClose }: CloudPanelProps) {
  const store = usePlannerStore()
  const cloud = store.cloud
  const account = useCloudAccount()
  const host = usePlanner((s) => s.cloud.host)
  const updateRequired = usePlanner((s) => s.cloud.updateRequired)
  const secondFactorDemanded = usePlanner((s) => s.cloud.secondFactor.demanded)
  const emailUnconfirmed = usePlanner((s) => awaits_email_confirmation(s.cloud.signIn))
  // A call of the sign-in form or of the second factor runs.
  const busy = usePlanner((s) => s.cloud.signIn.busy || s.cloud.secondFactor.running)
  // The question how to sign out stands over the panel. Asked for together with the panel (the menu's
  // "Sign out…") it waits until the panel is shown: a modal shown first would end up under it.
  const [panelShown, setPanelShown] = useState(false)
  useEffect(() => setPanelShown(true), [])
  const available = enabled && cloud.available

  // Opening the panel checks the account again.
  useEffect(() => {
    if (available) void cloud.check_cloud_account()
  }, [available, cloud])

  const notice = cloudNotice(
    cloudNoticeState({
      featureEnabled: available && account.status !== 'unconfigured',
      session: noticeSession(host, account),
      network: account.status === 'offline' && (account.error === 'network' || account.error === 'aborted') ? 'offline' : 'online',
      busy: busy || account.status === 'checking',
      mfaRequired: account.session !== null && (secondFactorDemanded || mfaOf(account.session).required),
      emailUnconfirmed,
      expired: account.error === 'unauthorized' || account.error === 'session_expired',
      serviceUnavailable: account.status === 'offline' && UNAVAILABLE_CODES.has(account.error),
    }),
  )
  const stale = staleRecordNotice('login', host?.staleVaultRecord)
  const forget = () => cloud.forget_device()

  return (
    <Dialog title={t(msg('Облако'))} busy={busy} onClose={onClose} className="cloud-panel">
      {reason ? <p className="cloud-panel__reason">{t(reason)}</p> : null}
      <Notice tone={TONES[notice.tone]} data-testid="cloud-notice" role="status">
        <div>
          <strong>{t(notice.title)}</strong>
          <p>{t(notice.detail)}</p>
        </div>
      </Notice>
      {stale ? (
        <Notice tone="warning">
          {t(stale.text)}
          {host?.state === 'signedOut' && cloud.available ? (
            <Button size="sm" onClick={() => void cloud.forget_device().catch(() => {})}>
              {t(msg('Забыть вход здесь'))}
            </Button>
          ) : null}
        </Notice>
      ) : null}
      {updateRequired ? (
        <Notice tone="warning">{t(msg('Для доступа к облаку нужно обновить приложение'))}</Notice>
      ) : !available || account.status === 'unconfigured' ? null : account.user && account.status !== 'signedOut' ? (
        <section className="cloud-panel__account" data-testid="cloud-account">
          <p>{t(msg('Вы вошли как {p0}'), { p0: account.user.email })}</p>
          <Button disabled={busy} onClick={() => (cloud.available ? onSigningOut?.(true) : void cloud.sign_out_cloud().catch(() => {}))}>
            {t(cloudActionLabels.signOut)}
          </Button>
          {account.session ? <SecondFactor session={account.session} /> : null}
          <CloudCopiesMount />
        </section>
      ) : (
        // The form stays while the account is checked, so what the user types meanwhile is kept.
        <SignInForm busy={busy} checking={account.status === 'checking'} desktop={cloud.available} />
      )}
      {signingOut && panelShown && cloud.available ? <SignOutDialog forgetDevice={forget} onDone={() => onSigningOut?.(false)} onCancel={() => onSigningOut?.(false)} /> : null}
    </Dialog>
  )
}
