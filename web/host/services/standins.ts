// The least stand-in for the cloud port, whose module has not landed yet. It does only what start-up
// relies on (the host call whose failure must stop the start), keeps the session it read for the
// re-read of stale keychain records, and is replaced by the owning module's real one.
import type { DesktopBridge } from '../bridge/desktopBridge'
import type { CloudSessionState } from '../contract/hostTypes'
import type { StaleCloudSession } from './refreshWhileStale'

export interface CloudPort extends StaleCloudSession {
  start(): void
}

export type { OperationOutcome } from './outcomes'

// Stand-in for install_desktop_cloud: reads the session so that a failing host stops the start.
export async function installDesktopCloudStandIn(bridge: DesktopBridge): Promise<CloudPort> {
  let session: CloudSessionState = await bridge.invoke('cloud_session')
  return {
    start() {},
    session: () => session,
    async refresh() {
      // The vault status read sweeps pending keychain deletions; its answer is not needed.
      await bridge.invoke('vault_status').catch(() => {})
      session = await bridge.invoke('cloud_session')
    },
  }
}
