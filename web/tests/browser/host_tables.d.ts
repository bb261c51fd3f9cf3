import type { ScriptedAnswer, ScriptedHostConfig } from './scripted_host'
export const bridgeVersion: { contract: string; app: string; platform: string; arch: string; webview: string | null }
export const platformCapabilities: Record<string, unknown> & { kind: string; updater: string }
export const cloudSession: Record<string, unknown>
export const vaultStatus: Record<string, unknown>
export const credentialStatus: Record<string, unknown>
export const emptyRecovery: ScriptedAnswer
export function healthyHost(overrides?: Record<string, ScriptedAnswer | ScriptedAnswer[]>): ScriptedHostConfig
