// The desktop's cloud at start-up: the host's session record read, the bridge
// performer installed, and the account left signed out until the cloud panel
// checks it, except for a remembered sign-in that sync will resume with.
import type { DesktopBridge } from '../../host/contract/commandMap'
import { desktopEvents } from '../../host/contract/desktopEvents'
import type { CloudSessionState } from '../../host/contract/hostTypes'
import { set_cloud_performer } from '../../host/services/cloud/cloudCall'
import { create_desktop_cloud, should_resume_sync, type CloudPort } from '../../host/services/cloud/desktopCloud'
import { check_cloud_account, set_account_auto_check } from './cloudAccount'

export interface InstallDesktopCloudOptions {
  /** The stored sync binding; a failure counts as none. */
  readStoredBinding?: () => Promise<{ userId: string } | null>
}

export async function install_desktop_cloud(bridge: DesktopBridge, options: InstallDesktopCloudOptions = {}): Promise<CloudPort> {
  const initial: CloudSessionState = await bridge.invoke('cloud_session')
  const cloud = create_desktop_cloud(bridge, initial)
  set_cloud_performer(cloud.performer)
  set_account_auto_check({ auto: false })
  const unlisten = await bridge.listen<CloudSessionState>(desktopEvents.cloudSession, cloud.receive)
  let binding: { userId: string } | null = null
  try {
    binding = options.readStoredBinding ? await options.readStoredBinding() : null
  } catch {
    binding = null
  }
  // The host loads a stored sign-in only on the first cloud request, so a
  // bound sign-in needs this one check to come back without the panel.
  if (should_resume_sync(initial, binding)) void check_cloud_account()
  return {
    ...cloud.controller,
    start: () => void check_cloud_account(),
    dispose() {
      void unlisten().catch(() => {})
      set_cloud_performer(null)
      set_account_auto_check({ auto: true })
      cloud.controller.dispose()
    },
  }
}
