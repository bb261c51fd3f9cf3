// The page's start: the host handshake, the cloud and AI ports, the updates
// controller, the shell object and the language, then the planner's first
// render. Any failure before that render leaves the fatal screen.
import type { DesktopBridge, NativePorts } from '../host/bridge/desktopBridge'
import { desktopEvents } from '../host/contract/desktopEvents'
import { createDesktopShell, releaseChannel, signingWord, type DesktopShell } from '../host/services/desktopShell'
import type { WorkspaceCodec } from '../engine/workspace/codec'
import type { PlatformCapabilities } from '../host/contract/hostTypes'
import type { CloudPort } from '../host/services/cloud/desktopCloud'
import type { OperationOutcome } from '../host/services/outcomes'
import type { AiCredentialPort } from '../host/services/aiCredentialPort'
import type { UpdatesController } from '../host/services/updates'

export const AI_PROVIDER = 'openrouter'

// The language steps of the boot on a translation runtime. A language that
// cannot be loaded gives way to English, which becomes the stored choice as a
// loaded language does: the next start shows what this one showed.
export function languageSteps(runtime: LanguageRuntime): Pick<BootSteps, 'initLanguage' | 'useEnglish'> {
  return {
    initLanguage: () => runtime.init_language(),
    useEnglish: () => runtime.set_language('en', false, true),
  }
}

export interface LanguageRuntime {
  init_language(): Promise<void>
  set_language(language: 'en', updateAddress: boolean, persist: boolean): Promise<void>
}

export interface BootSteps {
  installPlatform(): Promise<PlatformCapabilities>
  getNativePorts(): NativePorts | null
  // The bridge the install made, if it got that far: the fatal screen answers
  // the host's close requests through it.
  getDesktopBridge(): DesktopBridge | null
  installCloud(bridge: DesktopBridge): Promise<CloudPort>
  installAiCredentialPort(bridge: DesktopBridge, provider: string): Promise<AiCredentialPort>
  createUpdatesController(bridge: DesktopBridge, capabilities: PlatformCapabilities): UpdatesController
  createWorkspaceCodec(bridge: DesktopBridge, ai: AiCredentialPort): WorkspaceCodec
  saveManualPdf(language: string): Promise<OperationOutcome>
  // Loads the language of the address, else the stored choice, else English.
  initLanguage(): Promise<void>
  // English, stored as the choice.
  useEnglish(): Promise<void>
  renderPlanner(shell: DesktopShell): void
  renderFatal(): void
}

export type BootResult = { status: 'rendered'; shell: DesktopShell } | { status: 'fatal' }

export async function runBoot(steps: BootSteps): Promise<BootResult> {
  let shell: DesktopShell
  try {
    shell = await prepareShell(steps)
  } catch {
    // The error is neither shown nor recorded: it may quote host replies.
    const bridge = steps.getDesktopBridge()
    if (bridge) answerCloseRequestsWithDiscard(bridge)
    steps.renderFatal()
    return { status: 'fatal' }
  }
  steps.renderPlanner(shell)
  return { status: 'rendered', shell }
}

async function prepareShell(steps: BootSteps): Promise<DesktopShell> {
  const capabilities = await steps.installPlatform()
  const ports = steps.getNativePorts()
  if (!ports) throw new Error('Desktop host ports were not installed.')
  const { bridge, version } = ports
  const cloud = await steps.installCloud(bridge)
  const ai = await steps.installAiCredentialPort(bridge, AI_PROVIDER)
  const updates = steps.createUpdatesController(bridge, capabilities)
  const shell = createDesktopShell({
    bridge,
    openedFiles: ports,
    version,
    capabilities,
    cloud,
    ai,
    updates,
    codec: steps.createWorkspaceCodec(bridge, ai),
    saveManualPdf: steps.saveManualPdf,
    channel: releaseChannel(version.app),
    signing: signingWord(version.platform),
  })
  try {
    await steps.initLanguage()
  } catch {
    await steps.useEnglish()
  }
  return shell
}

const discarding = new WeakSet<DesktopBridge>()

// Once the page has attached, the host asks it before every close and quit.
// A fatal screen holds nothing unsaved, so it lets every close go ahead;
// without this answer the window could never be closed.
export function answerCloseRequestsWithDiscard(bridge: DesktopBridge): void {
  if (discarding.has(bridge)) return
  discarding.add(bridge)
  void bridge
    .listen<{ requestId: string }>(desktopEvents.closeRequested, (payload) => {
      void bridge.invoke('host_respond_close', { requestId: payload.requestId, decision: 'discard' }).catch(() => {})
    })
    .catch(() => {})
}
