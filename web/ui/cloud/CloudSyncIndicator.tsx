// The top bar's sync line: shown while automatic sync is on or has stopped with a reason.
import { t } from '../../engine/i18n'
import type { CloudSyncView } from '../../session/cloudSync/cloudSyncService'
import { syncStatusLine } from './copies/copiesTexts'

export function CloudSyncIndicator({ view }: { view: CloudSyncView }) {
  if (view.status === 'off') return null
  return (
    <span className="topbar__sync muted" role="status" data-testid="cloud-sync-indicator" data-status={view.status}>
      {t(syncStatusLine(view.status))}
    </span>
  )
}
