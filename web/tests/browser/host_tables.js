// Answer tables for the scripted host: what a healthy desktop host says at
// start-up. Suites take them as they are or override single commands.

export const bridgeVersion = { contract: '1.6.0', app: '0.22.0', platform: 'linux', arch: 'x86_64', webview: '2.50.6' }

export const platformCapabilities = {
  kind: 'desktop',
  nativeFiles: true,
  nativeRecovery: true,
  cloudBroker: true,
  aiBroker: true,
  vault: 'secret-service',
  hostClose: true,
  fileAssociation: true,
  singleInstance: true,
  pwa: false,
  updater: 'off',
  externalLinks: 'system-browser',
}

export const cloudSession = {
  epoch: 1,
  state: 'signedOut',
  userId: null,
  expectedUserId: null,
  remembered: false,
  storage: 'none',
  jarExpiresAt: null,
  busy: false,
}

export const vaultStatus = { backend: 'secret-service', state: 'available', persistent: true, detail: null }

export const credentialStatus = {
  provider: 'openrouter',
  configured: false,
  storage: 'none',
  label: null,
  updatedAt: null,
  vault: vaultStatus,
}

// A recovery store that holds nothing yet: the first start of the program.
export const emptyRecovery = { frame: { header: { status: 'missing', record: null, previous: null, original: false }, payload: '' } }

// The commands the page calls on its way to the first render.
export function healthyHost(overrides = {}) {
  return {
    commands: {
      bridge_version: { reply: bridgeVersion },
      platform_capabilities: { reply: platformCapabilities },
      cloud_session: { reply: cloudSession },
      credential_status: { reply: credentialStatus },
      host_respond_close: { reply: { ok: true, value: null } },
      host_menu_state: { reply: { ok: true, value: null } },
      host_menu_labels: { reply: { ok: true, value: null } },
      recovery_read: emptyRecovery,
      ...overrides,
    },
  }
}
