// The cloud account state for the interface; subscribing starts the account's
// watch (and its first check where the automatic check is on).
import { useSyncExternalStore } from 'react'
import { getCloudAccount, subscribe_cloud_account, type CloudAccountState } from '../../session/cloud/cloudAccount'

export function useCloudAccount(): CloudAccountState {
  return useSyncExternalStore(subscribe_cloud_account, getCloudAccount, getCloudAccount)
}
