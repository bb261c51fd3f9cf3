// The account area: the cloud panel, opened with the dialog "cloud" (the menu's "Sign in…" and
// "Sign out", the account button, and features that need a sign-in).
import { useEffect, useState } from 'react'
import type { CloudPort } from '../../host/services/cloud/desktopCloud'
import { check_cloud_account } from '../../session/cloud/cloudAccount'
import { CloudPanel, type VaultWatch } from '../cloud/CloudPanel'
import { cloudSyncFor } from '../cloud/useCloudSync'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'

export interface CloudAccountProps {
  cloud: CloudPort | null
  /** The build carries the cloud broker. */
  enabled: boolean
  /** The vault's state word, for the remember choice. */
  vault?: VaultWatch | null
}

export function CloudAccountConnector({ cloud, enabled, vault = null }: CloudAccountProps) {
  const store = usePlannerStore()
  const dialog = usePlanner((s) => s.view.dialog)
  const [demanded, setDemanded] = useState(false)
  // A call anywhere that needs a fresh second-factor code opens the panel for it; sync, bound to the
  // session that asked, is forgotten until the account is checked again.
  useEffect(() => {
    const onDemand = () => {
      cloudSyncFor(store).forget()
      setDemanded(true)
      store.open_dialog({ kind: 'cloud' })
      void check_cloud_account()
    }
    window.addEventListener('stowra-cloud-mfa-required', onDemand)
    return () => window.removeEventListener('stowra-cloud-mfa-required', onDemand)
  }, [store])
  if (dialog?.kind !== 'cloud') return null
  return (
    <CloudPanel
      cloud={cloud}
      enabled={enabled}
      vault={vault}
      reason={dialog.reason}
      secondFactorDemanded={demanded}
      onSecondFactorDone={() => {
        cloudSyncFor(store).forget()
        setDemanded(false)
      }}
      onClose={store.close_dialog}
    />
  )
}
