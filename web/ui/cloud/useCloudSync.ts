// Automatic sync for the interface: the account and organization the panel shows are the sync's context;
// its rhythm (the interval, online and visibility, the pause after edits) runs in the store.
import { useEffect } from 'react'
import type { CloudSyncService, CloudSyncView } from '../../session/cloudSync/cloudSyncService'
import { usePlanner } from '../kit/usePlanner'

export interface UseCloudSyncProps {
  userId: string
  organization: string
  ready: boolean
}

export function useCloudSync(service: CloudSyncService, props: UseCloudSyncProps): CloudSyncView {
  const view = usePlanner((s) => s.cloud.sync)
  const { userId, organization, ready } = props

  useEffect(() => {
    service.set_context({ userId, organization })
  }, [service, userId, organization, ready])

  return view
}
