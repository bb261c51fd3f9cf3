// The one-time platform install: load the desktop bridge, check the host's
// contract, subscribe to opened files, then tell the host the page is attached.
import { isContractCompatible } from '../contract/contract'
import type { DesktopBridge, NativePorts } from './desktopBridge'
import type { BridgeVersion, PlatformCapabilities } from '../contract/hostTypes'

export class PlatformInstallError extends Error {
  override name = 'PlatformInstallError'
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message)
  }
}

export interface BridgeModule {
  createDesktopBridge(): DesktopBridge
  createNativePorts(bridge: DesktopBridge, version: BridgeVersion): Promise<NativePorts>
}

export interface PlatformInstaller {
  installPlatform(): Promise<PlatformCapabilities>
  getNativePorts(): NativePorts | null
  getHostCapabilities(): PlatformCapabilities | null
  // The bridge the install made, kept also when a later step failed: the
  // fatal screen still has to answer the host's close requests through it.
  getDesktopBridge(): DesktopBridge | null
}

export function createPlatformInstaller(loadBridgeModule: () => Promise<BridgeModule>): PlatformInstaller {
  let installing: Promise<PlatformCapabilities> | null = null
  let bridge: DesktopBridge | null = null
  let ports: NativePorts | null = null
  let capabilities: PlatformCapabilities | null = null

  async function install(): Promise<PlatformCapabilities> {
    const module = await loadBridgeModule()
    bridge = module.createDesktopBridge()
    const version = await bridge.invoke('bridge_version')
    if (!isContractCompatible(version.contract)) {
      throw new PlatformInstallError(
        'incompatible_bridge',
        `Desktop host contract ${version.contract} is not compatible with this app.`,
      )
    }
    const nativePorts = await module.createNativePorts(bridge, version)
    const hostCapabilities = await bridge.invoke('platform_capabilities')
    if (hostCapabilities.kind !== 'desktop') {
      throw new PlatformInstallError('unsupported', 'Desktop host did not report a desktop runtime.')
    }
    ports = nativePorts
    capabilities = hostCapabilities
    return hostCapabilities
  }

  return {
    // Memoised also on failure: a failed install stays failed until the page
    // is reloaded, and never calls the host twice.
    installPlatform: () => (installing ??= install()),
    getNativePorts: () => ports,
    getHostCapabilities: () => capabilities,
    getDesktopBridge: () => bridge,
  }
}

const platform = createPlatformInstaller(() => import('./desktopBridge'))

export const installPlatform = platform.installPlatform
export const getNativePorts = platform.getNativePorts
export const getHostCapabilities = platform.getHostCapabilities
export const getDesktopBridge = platform.getDesktopBridge
