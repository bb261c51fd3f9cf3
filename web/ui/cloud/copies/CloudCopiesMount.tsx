// The cloud copies section for the signed-in account, inside the cloud panel.
import { useCloudAccount } from '../../kit/useCloudAccount'
import { CloudCopies } from './CloudCopies'

export function CloudCopiesMount() {
  const account = useCloudAccount()
  if (account.status !== 'signedIn' || !account.user || !account.session) return null
  const limit = account.config?.maxWorkspaceBytes
  return <CloudCopies userId={account.user.id} organizations={account.session.organizations} {...(typeof limit === 'number' && limit > 0 ? { maxWorkspaceBytes: limit } : {})} />
}
