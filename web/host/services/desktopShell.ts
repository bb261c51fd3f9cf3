// The desktop shell object: the one value through which the planner reaches
// the host once the page has started.
import type { DesktopBridge, NativePorts, Unsubscribe } from '../bridge/desktopBridge'
import { listenForCloseRequests, type CloseRequestHandlers } from './closeRequests'
import { listenForOpenedFiles, type RefusedFile } from './fileOpened'
import type { FileDescriptor } from '../contract/hostTypes'
import { desktopEvents } from '../contract/desktopEvents'
import { isExternalUrlAllowed } from './externalLinks'
import { pageWorkspaceCodec, type WorkspaceCodec } from '../../engine/workspace/codec'
import type { MenuState } from '../contract/commandMap'
import type { BridgeVersion, PlatformCapabilities } from '../contract/hostTypes'
import { toOperationOutcome, type OperationOutcome } from './outcomes'
import type { AiCredentialPort } from './aiCredentialPort'
import type { CloudPort } from './cloud/desktopCloud'
import type { UpdatesController } from './updates'

export type ReleaseChannel = 'stable' | 'preview'
export type SigningWord = 'adhoc' | 'unsigned' | 'unknown'

export interface DesktopShellActions {
  saveManualPdf(language: string): Promise<OperationOutcome>
  openExternal(link: string): Promise<OperationOutcome>
}

export interface DesktopShell {
  runtime: { kind: 'desktop'; platform: string }
  capabilities: PlatformCapabilities
  app: { version: string; channel: ReleaseChannel; signing: SigningWord }
  onMenuCommand(handler: (action: string) => void): () => void
  publishMenuState(states: MenuState): void
  publishMenuLabels(labels: Record<string, string>): void
  /** Answers the host's close requests with the handlers' decisions until the returned function runs. */
  listenForCloseRequests(handlers: CloseRequestHandlers): Unsubscribe
  /** Hands every workspace file opened from outside to `open`, a refused one to `refused`. */
  listenForOpenedFiles(open: (descriptor: FileDescriptor) => void, refused: (file: RefusedFile) => void): () => void
  codec: WorkspaceCodec
  actions: DesktopShellActions
  cloud?: CloudPort
  ai: AiCredentialPort
  updates: UpdatesController
}

export interface DesktopShellParts {
  bridge: DesktopBridge
  /** The port files opened from outside arrive on; none, and nothing arrives. */
  openedFiles?: Pick<NativePorts, 'subscribeFileOpened'>
  version: BridgeVersion
  capabilities: PlatformCapabilities
  cloud?: CloudPort | null
  ai: AiCredentialPort
  updates: UpdatesController
  // The page's own codec until the vault-aware desktop codec is given.
  codec?: WorkspaceCodec
  saveManualPdf: (language: string) => Promise<OperationOutcome>
  channel: ReleaseChannel
  signing?: SigningWord
}

// Three decimal numbers without leading zeros (a lone "0" is fine): anything
// else, such as a fourth part or a suffix, is a preview build.
const STABLE_VERSION = /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)$/

export function releaseChannel(appVersion: unknown): ReleaseChannel {
  return typeof appVersion === 'string' && STABLE_VERSION.test(appVersion) ? 'stable' : 'preview'
}

export function signingWord(platform: string): SigningWord {
  return platform === 'macos' ? 'adhoc' : 'unsigned'
}

export function createDesktopShell(parts: DesktopShellParts): DesktopShell {
  const { bridge } = parts

  const openExternal = async (link: string): Promise<OperationOutcome> => {
    if (!isExternalUrlAllowed(link)) return { status: 'error', code: 'route_not_allowed' }
    try {
      return toOperationOutcome(await bridge.invoke('host_open_external', { url: link }))
    } catch {
      return { status: 'error', code: 'unsupported' }
    }
  }

  // The returned function may run before the host confirmed the subscription;
  // the subscription is then dropped as soon as it exists.
  const onMenuCommand = (handler: (action: string) => void) => {
    let stopped = false
    let unlisten: Unsubscribe | null = null
    bridge
      .listen<{ action: string }>(desktopEvents.menu, (payload) => {
        if (!stopped) handler(payload.action)
      })
      .then(
        (u) => {
          if (stopped) void u().catch(() => {})
          else unlisten = u
        },
        () => {},
      )
    return () => {
      if (stopped) return
      stopped = true
      if (unlisten) void unlisten().catch(() => {})
    }
  }

  return {
    runtime: { kind: 'desktop', platform: parts.version.platform },
    capabilities: parts.capabilities,
    app: { version: parts.version.app, channel: parts.channel, signing: parts.signing ?? 'unknown' },
    onMenuCommand,
    publishMenuState: (states) => void bridge.invoke('host_menu_state', states).catch(() => {}),
    publishMenuLabels: (labels) => void bridge.invoke('host_menu_labels', labels).catch(() => {}),
    listenForCloseRequests: (handlers) => listenForCloseRequests(bridge, handlers),
    listenForOpenedFiles: (open, refused) => (parts.openedFiles ? listenForOpenedFiles(parts.openedFiles, open, refused) : () => {}),
    codec: parts.codec ?? pageWorkspaceCodec,
    actions: { saveManualPdf: parts.saveManualPdf, openExternal },
    ...(parts.cloud ? { cloud: parts.cloud } : {}),
    ai: parts.ai,
    updates: parts.updates,
  }
}
