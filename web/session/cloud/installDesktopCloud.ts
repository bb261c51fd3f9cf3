// The desktop's cloud at start-up: the host's session record read, the page's one
// cloud connection made over the bridge performer, and the page's one cloud
// account made over the typed client. The account waits to be asked: the port's `start`, called once the
// planner is built, checks it, which brings a sign-in remembered in the
// keyring back (the host loads its stored jar only on the first request).
import type { DesktopBridge } from '../../host/contract/commandMap'
import { desktopEvents } from '../../host/contract/desktopEvents'
import type { CloudSessionState } from '../../host/contract/hostTypes'
import { createCloudConnection, type CloudConnection } from '../../host/services/cloud/cloudCall'
import { createCloudClient, type CloudClient } from '../../host/services/cloud/cloudClient'
import type { CloudPage } from '../../host/services/cloud/cloudPage'
import { CloudSessionCoordinator } from '../../host/services/cloud/sessionCoordinator'
import { create_desktop_cloud, should_resume_sync, type CloudPort } from '../../host/services/cloud/desktopCloud'
import { createCloudAccount, type CloudAccount } from './cloudAccount'

export interface InstallDesktopCloudOptions {
  /** The stored sync binding; a failure counts as none. */
  readStoredBinding?: () => Promise<{ userId: string } | null>
  page?: CloudPage | null
}

/** The cloud port with what the store builds its cloud slices from. */
export interface DesktopCloudPort extends CloudPort {
  account: CloudAccount
  client: CloudClient
  connection: CloudConnection
}

export async function install_desktop_cloud(bridge: DesktopBridge, options: InstallDesktopCloudOptions = {}): Promise<DesktopCloudPort> {
  const initial: CloudSessionState = await bridge.invoke('cloud_session')
  const page = options.page ?? null
  const coordinator = new CloudSessionCoordinator(page)
  const cloud = create_desktop_cloud(bridge, initial, coordinator)
  const connection = createCloudConnection({ performer: cloud.performer, page, coordinator })
  const client = createCloudClient(connection.call)
  const account = createCloudAccount({ client, coordinator, page, autoCheck: false })
  const unlisten = await bridge.listen<CloudSessionState>(desktopEvents.cloudSession, cloud.receive)
  let binding: { userId: string } | null = null
  try {
    binding = options.readStoredBinding ? await options.readStoredBinding() : null
  } catch {
    binding = null
  }
  // A host record already signed in, remembered and matching the binding lets sync resume at once.
  if (should_resume_sync(initial, binding)) void account.check_cloud_account()
  return {
    ...cloud.controller,
    account,
    client,
    connection,
    start: () => void account.check_cloud_account(),
    dispose() {
      void unlisten().catch(() => {})
      account.dispose()
      cloud.controller.dispose()
    },
  }
}
