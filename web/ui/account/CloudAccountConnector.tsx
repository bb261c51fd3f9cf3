// The account area: what the cloud sign-in state means for the user, and an old sign-in the keychain has
// not deleted yet. Sign-in itself belongs to the cloud's own panel; here the state is explained, and
// re-checked where the notice offers it.
import { useState } from 'react'
import { t } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import { cloudActionLabels, cloudNotice, cloudNoticeState, type CloudNoticeAction } from '../../host/services/accountNotices'
import { staleRecordNotice } from '../../host/services/keyNotices'
import type { StaleCloudSession } from '../../host/services/refreshWhileStale'
import type { CloudSessionState } from '../../host/contract/hostTypes'
import { Button } from '../kit/Button'
import { Dialog } from '../kit/Dialog'
import { Notice } from '../kit/Notice'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { CloudCopiesMount } from '../cloud/copies/CloudCopiesMount'

const ACCOUNT = msg('Аккаунт')
const TONES = { neutral: 'info', info: 'info', warning: 'warning', success: 'success' } as const
// The actions this area carries out itself; the others are the sign-in panel's.
const HANDLED: readonly CloudNoticeAction[] = ['retry', 'checkAgain', 'continueLocal']

export interface CloudAccountProps {
  cloud: StaleCloudSession | null
  /** The build carries the cloud broker. */
  enabled: boolean
}

function AccountDialog({ cloud, enabled, reason, onClose }: CloudAccountProps & { reason: string | undefined; onClose(): void }) {
  const [session, setSession] = useState<Partial<CloudSessionState> | null>(() => cloud?.session() ?? null)
  const [busy, setBusy] = useState(false)
  const state = cloudNoticeState({
    featureEnabled: enabled && cloud !== null,
    session: session?.state ?? 'signedOut',
    network: navigator.onLine ? 'online' : 'offline',
    busy: session?.busy === true,
    mfaRequired: false,
    emailUnconfirmed: false,
    expired: false,
    serviceUnavailable: false,
  })
  const notice = cloudNotice(state)
  const stale = staleRecordNotice('login', session?.staleVaultRecord)
  const act = async (action: CloudNoticeAction) => {
    if (action === 'continueLocal' || !cloud) return onClose()
    setBusy(true)
    await cloud.refresh().catch(() => {})
    setSession(cloud.session())
    setBusy(false)
  }
  return (
    <Dialog title={t(ACCOUNT)} busy={busy} onClose={onClose}>
      {reason ? <p>{t(reason)}</p> : null}
      <Notice tone={TONES[notice.tone]} data-testid="cloud-notice">
        <strong>{t(notice.title)}</strong>
        <p>{t(notice.detail)}</p>
      </Notice>
      {stale ? <Notice tone="warning">{t(stale.text)}</Notice> : null}
      {notice.actions
        .filter((action) => HANDLED.includes(action))
        .map((action) => (
          <Button key={action} disabled={busy} onClick={() => void act(action)}>
            {t(cloudActionLabels[action])}
          </Button>
        ))}
      {/* cloud copies */}
      <CloudCopiesMount />
    </Dialog>
  )
}

export function CloudAccountConnector(props: CloudAccountProps) {
  const store = usePlannerStore()
  const dialog = usePlanner((s) => s.view.dialog)
  if (dialog?.kind !== 'cloud') return null
  return <AccountDialog {...props} reason={dialog.reason} onClose={store.close_dialog} />
}
