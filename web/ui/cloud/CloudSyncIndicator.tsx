// The top bar's sync line: shown while automatic sync is on or has stopped with a reason.
import './cloudSync.css'
import { t } from '../../engine/i18n'
import type { CloudSyncView } from '../../session/cloudSync/cloudSyncService'
import { syncStatusLine } from './copies/copiesTexts'

export function CloudSyncIndicator({ view }: { view: CloudSyncView }) {
  if (view.status === 'off') return null
  const line = t(syncStatusLine(view.status))
  return (
    <span className="cloud-sync-line muted" role="status" title={line} data-testid="cloud-sync-indicator" data-status={view.status}>
      {line}
    </span>
  )
}
