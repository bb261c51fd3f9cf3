// Whether the cloud account holds a session, as the native menu and the account notice read it. A signed-in
// account keeps its session while the service refuses a call for a while or cannot be reached: the panel
// still shows who is signed in, so the notice must not read as if nobody were.
import type { CloudSessionState } from '../../host/contract/hostTypes'
import type { CloudAccountState } from './cloudAccount'

export function hasCloudSession(account: Pick<CloudAccountState, 'status' | 'user'>): boolean {
  return account.user !== null && (account.status === 'signedIn' || account.status === 'offline')
}

/** The session the account notice is chosen by: the host's sign-in still being verified comes first. */
export function noticeSession(host: Pick<CloudSessionState, 'state'> | null, account: Pick<CloudAccountState, 'status' | 'user'>): 'provisional' | 'signedIn' | 'signedOut' {
  if (host?.state === 'provisional') return 'provisional'
  return hasCloudSession(account) ? 'signedIn' : 'signedOut'
}
