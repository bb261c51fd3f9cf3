// Which organization of the signed-in account may publish plan links: the one sync works with when its
// role allows it, else the first the account may write in.
import type { CloudAccountState } from '../../session/cloud/cloudAccount'

const WRITERS = ['owner', 'editor']

export function shareOrganization(account: CloudAccountState, preferred: string): string | null {
  if (account.status !== 'signedIn' || !account.user) return null
  const writable = (account.session?.organizations ?? []).filter((o) => WRITERS.includes(o.role))
  return (writable.find((o) => o.id === preferred) ?? writable[0])?.id ?? null
}
