// Least stand-ins for the ports whose modules have not landed yet: the cloud
// port and the AI credential port.
// Each does only what start-up relies on (the host call whose failure must stop
// the start) and is replaced by the owning module's real one.
import type { DesktopBridge } from '../bridge/desktopBridge'
import type { CommandOutcome, CredentialStatus, ErrorCode, PlatformCapabilities } from '../contract/hostTypes'

export interface CloudPort {
  start(): void
}

export interface AiCredentialPort {
  provider: string
  status: CredentialStatus
}

export type { OperationOutcome } from './outcomes'

// Stand-in for install_desktop_cloud: reads the session so that a failing
// host stops the start, and offers a store that does nothing yet.
export async function installDesktopCloudStandIn(bridge: DesktopBridge): Promise<CloudPort> {
  await bridge.invoke('cloud_session')
  return { start() {} }
}

// Stand-in for install_ai_credential_port: reads the key status.
export async function installAiCredentialPortStandIn(bridge: DesktopBridge, provider: string): Promise<AiCredentialPort> {
  const status = await bridge.invoke('credential_status', { provider })
  return { provider, status }
}

