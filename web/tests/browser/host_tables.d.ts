import type { ScriptedAnswer, ScriptedHostConfig } from './scripted_host'
import type { BridgeVersion, CloudSessionState, CredentialStatus, PlatformCapabilities, VaultStatus } from '../../host/contract/hostTypes'
export const bridgeVersion: BridgeVersion
export const platformCapabilities: PlatformCapabilities
export const cloudSession: CloudSessionState
export const vaultStatus: VaultStatus
export const credentialStatus: CredentialStatus
export const emptyRecovery: ScriptedAnswer
export function healthyHost(overrides?: Record<string, ScriptedAnswer | ScriptedAnswer[]>): ScriptedHostConfig
