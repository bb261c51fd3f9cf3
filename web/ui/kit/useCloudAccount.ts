// The cloud account state for the interface, read from the store's cloud slice.
import type { CloudAccountState } from '../../session/cloud/cloudAccount'
import { usePlanner } from './usePlanner'

export function useCloudAccount(): CloudAccountState {
  return usePlanner((s) => s.cloud.account)
}
