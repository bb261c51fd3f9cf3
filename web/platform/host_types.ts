// Records the desktop host answers with, as the page reads them.

export interface BridgeVersion {
  contract: string
  app: string
  platform: string
  arch: string
  webview: string | null
}

export interface PlatformCapabilities {
  kind: string
  nativeFiles: boolean
  nativeRecovery: boolean
  cloudBroker: boolean
  aiBroker: boolean
  vault: 'keychain' | 'credential-manager' | 'secret-service' | 'memory' | 'none'
  hostClose: boolean
  fileAssociation: boolean
  singleInstance: boolean
  pwa: boolean
  updater: string
  externalLinks: string
}

export interface CommandError {
  code: string
  message?: string
  retryAfterSeconds?: number
  detail?: Record<string, unknown>
}

export type CommandOutcome<T = unknown> =
  | { ok: true; value: T }
  | { ok: false; cancelled: true }
  | { ok: false; error: CommandError }
