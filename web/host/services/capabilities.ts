// The interface flags a screen adapts to, derived from what the host reports.
import type { PlatformCapabilities } from '../contract/hostTypes'

export interface Runtime {
  kind: 'desktop' | 'web'
  platform: string
}

export interface UiCapabilities {
  pwaInstall: boolean
  serviceWorkerRefresh: boolean
  nativeMenu: boolean
  nativeFileDialogs: boolean
  systemBrowserLinks: boolean
  bundledManuals: boolean
  externalAccountFlows: boolean
  unsavedDialog: boolean
}

export const WEB_RUNTIME: Readonly<Runtime> = Object.freeze({ kind: 'web', platform: 'other' })

export function uiCapabilities(c: PlatformCapabilities): UiCapabilities {
  return {
    pwaInstall: c.pwa,
    serviceWorkerRefresh: c.pwa,
    nativeMenu: c.kind === 'desktop',
    nativeFileDialogs: c.nativeFiles,
    systemBrowserLinks: c.externalLinks === 'system-browser',
    bundledManuals: c.nativeFiles,
    externalAccountFlows: c.cloudBroker,
    unsavedDialog: c.hostClose,
  }
}

/** The flags of a runtime whose host reported no capabilities. */
export function webUiCapabilities(runtime: Runtime): UiCapabilities {
  const desktop = runtime.kind === 'desktop'
  return {
    pwaInstall: !desktop,
    serviceWorkerRefresh: !desktop,
    nativeMenu: desktop,
    nativeFileDialogs: desktop,
    systemBrowserLinks: desktop,
    bundledManuals: desktop,
    externalAccountFlows: desktop,
    unsavedDialog: desktop,
  }
}
