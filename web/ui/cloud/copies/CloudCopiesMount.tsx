// The cloud copies section for the signed-in account, inside the cloud panel.
import { useCallback } from 'react'
import { useCloudAccount } from '../../kit/useCloudAccount'
import { usePlannerStore } from '../../kit/usePlanner'
import { CloudCopies } from './CloudCopies'

export function CloudCopiesMount() {
  const store = usePlannerStore()
  const account = useCloudAccount()
  const sync = store.cloud.sync
  // The transport has already marked the account signed out; sync must not outlive the session.
  const onSignedOut = useCallback(() => sync.forget(), [sync])
  if (account.status !== 'signedIn' || !account.user || !account.session) return null
  const limit = account.config?.maxWorkspaceBytes
  return (
    <CloudCopies
      userId={account.user.id}
      organizations={account.session.organizations}
      sync={sync}
      {...(typeof limit === 'number' && limit > 0 ? { maxWorkspaceBytes: limit } : {})}
      onSignedOut={onSignedOut}
    />
  )
}
