// The top bar's sync indicator: an icon and a few words while automatic sync runs or needs the user;
// the full line of the cloud panel is its tooltip, and a click opens that panel, where a conflict or a
// pause is resolved.
import './cloudSync.css'
import { CloudAlert, CloudCheck, CloudSync, type LucideIcon } from 'lucide-react'
import { t } from '../../engine/i18n'
import type { CloudSyncView } from '../../session/cloudSync/cloudSyncService'
import { syncStatusLine } from './copies/copiesTexts'
import { syncIndicatorOf, type SyncIndicatorTone } from './syncIndicator'

const ICONS: Record<SyncIndicatorTone, LucideIcon> = { quiet: CloudSync, busy: CloudSync, ready: CloudCheck, alert: CloudAlert }

export function CloudSyncIndicator({ view, onOpen }: { view: CloudSyncView; onOpen: () => void }) {
  const indicator = syncIndicatorOf(view.status)
  if (indicator === null) return null
  const Icon = ICONS[indicator.tone]
  const label = t(indicator.label)
  // While sync waits the panel's line speaks of a state before sync: the short words say more.
  const line = view.status === 'waiting' ? label : t(syncStatusLine(view.status))
  return (
    <button
      type="button"
      className={`cloud-sync-indicator cloud-sync-indicator--${indicator.tone}`}
      aria-live="polite"
      title={line}
      data-testid="cloud-sync-indicator"
      data-status={view.status}
      onClick={onOpen}
    >
      <Icon size={16} aria-hidden="true" />
      <span className="cloud-sync-indicator__label">{label}</span>
    </button>
  )
}
