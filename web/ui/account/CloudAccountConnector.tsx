// The account area: the cloud panel, opened with the dialog "cloud" (the menu's "Sign in…" and
// "Sign out", the account button, and features that need a sign-in).
import type { CloudPort } from '../../host/services/cloud/desktopCloud'
import { CloudPanel, type VaultWatch } from '../cloud/CloudPanel'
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
  if (dialog?.kind !== 'cloud') return null
  return <CloudPanel cloud={cloud} enabled={enabled} vault={vault} reason={dialog.reason} onClose={store.close_dialog} />
}
