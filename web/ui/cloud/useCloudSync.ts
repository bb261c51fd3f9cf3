// Automatic sync's rhythm for the interface: the store's sync, driven by the account context, a 15 s
// interval, the browser coming back online or into view, and a short pause after each local change.
import { useEffect } from 'react'
import type { CloudSyncService, CloudSyncView } from '../../session/cloudSync/cloudSyncService'
import { usePlanner } from '../kit/usePlanner'

export const SYNC_INTERVAL_MS = 15_000
export const EDIT_SETTLE_MS = 1_500

export interface UseCloudSyncProps {
  userId: string
  organization: string
  ready: boolean
  /** The workspace's change counter. */
  revision: number
}

export function useCloudSync(service: CloudSyncService, props: UseCloudSyncProps): CloudSyncView {
  const view = usePlanner((s) => s.cloud.sync)
  const { userId, organization, ready, revision } = props

  useEffect(() => {
    service.setContext({ userId, organization })
  }, [service, userId, organization, ready])

  useEffect(() => {
    if (!view.enabled) return
    const tick = () => {
      if (document.visibilityState === 'visible' && navigator.onLine) void service.tick()
    }
    const timer = window.setInterval(tick, SYNC_INTERVAL_MS)
    window.addEventListener('online', tick)
    document.addEventListener('visibilitychange', tick)
    return () => {
      window.clearInterval(timer)
      window.removeEventListener('online', tick)
      document.removeEventListener('visibilitychange', tick)
    }
  }, [service, view.enabled])

  useEffect(() => {
    if (!view.enabled || !ready) return
    const timer = window.setTimeout(() => {
      if (navigator.onLine) void service.tick()
    }, EDIT_SETTLE_MS)
    return () => window.clearTimeout(timer)
  }, [service, view.enabled, ready, revision])

  return view
}
