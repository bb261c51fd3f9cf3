// What the top bar says about automatic sync: a few words while it runs, or while it stopped for a
// reason the user has to act on. Sync left off, or stopped because another workspace was opened on
// purpose, says nothing there; the cloud panel carries the full line for every state.
import { msg } from '../../engine/i18n/messages'
import type { CloudSyncStatus } from '../../session/cloudSync/cloudSync'

export type SyncIndicatorTone = 'quiet' | 'busy' | 'ready' | 'alert'

export interface SyncIndicator {
  /** The few words beside the icon, as a source text. */
  label: string
  tone: SyncIndicatorTone
}

const RUNNING = msg('Синхронизация включена')
const PAUSED = msg('Синхронизация на паузе')

const INDICATORS: Partial<Record<CloudSyncStatus, SyncIndicator>> = {
  waiting: { label: RUNNING, tone: 'quiet' },
  syncing: { label: msg('Синхронизация…'), tone: 'busy' },
  synced: { label: msg('Синхронизировано'), tone: 'ready' },
  conflict: { label: msg('Конфликт синхронизации'), tone: 'alert' },
  error: { label: PAUSED, tone: 'alert' },
  offline: { label: PAUSED, tone: 'alert' },
}

export function syncIndicatorOf(status: CloudSyncStatus): SyncIndicator | null {
  return INDICATORS[status] ?? null
}
