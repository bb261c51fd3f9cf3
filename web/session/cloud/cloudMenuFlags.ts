// The native menu's cloud flags, read from the store's cloud state: "Sign in…" needs a configured cloud
// and no session, "Sign out" a session. Only a service that answered "not configured" turns the items off.
import { hasCloudSession } from './accountSession'
import type { CloudState } from './cloudSlice'

export interface CloudMenuFlags {
  cloudEnabled: boolean
  hasCloudSession: boolean
}

export function cloudMenuFlags(cloud: Pick<CloudState, 'account'>): CloudMenuFlags {
  const { account } = cloud
  return {
    cloudEnabled: account.status !== 'unconfigured',
    hasCloudSession: hasCloudSession(account),
  }
}
