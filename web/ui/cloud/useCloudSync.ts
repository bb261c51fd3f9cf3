// Automatic sync for the interface: one engine per planner store, driven by the account context, a 15 s
// interval, the browser coming back online or into view, and a short pause after each local change.
import { useEffect, useSyncExternalStore } from 'react'
import type { PlannerStore } from '../../session/store/store'
import { aiRequestPending } from './copies/copiesModel'
import { createCloudSyncService, type CloudSyncService, type CloudSyncView } from '../../session/cloudSync/cloudSyncService'

const services = new WeakMap<PlannerStore, CloudSyncService>()

function localStorageOrNull(): Storage | null {
  try {
    return window.localStorage
  } catch {
    return null
  }
}

export function cloudSyncFor(store: PlannerStore): CloudSyncService {
  let service = services.get(store)
  if (service === undefined) {
    service = createCloudSyncService({
      workspace: {
        ready: () => store.can_edit() && store.controller.ready(),
        snapshot: () => store.controller.snapshot(),
        restore: async (snapshot) => {
          try {
            await store.controller.restoreSnapshot(snapshot)
            return true
          } catch {
            return false
          }
        },
        aiPending: () => aiRequestPending(store.getState().ai.conversations),
      },
      storage: localStorageOrNull(),
      online: () => navigator.onLine,
      now: () => Date.now(),
    })
    services.set(store, service)
  }
  return service
}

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
  const view = useSyncExternalStore(service.subscribe, service.view)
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
