// The boot chain wired to the real modules, and the rendering of its two ends.
import { StrictMode } from 'react'
import { createRoot, type Root } from 'react-dom/client'
import { App } from './App'
import { create_calculation } from '../session/calculation'
import { mark_sensitive_boot, type MeasurementHost } from '../session/usage/usageTracker'
import { i18n, t } from '../engine/i18n'
import { createPlannerStore, type PlannerStore } from '../session/store/store'
import { recoveryPortOf } from '../session/recovery/recoveryPortOf'
import { workspaceFilePortOf } from '../session/files/filePort'
import { browserLanguageHost } from './browserLanguageHost'
import type { WorkspaceCodec } from '../engine/workspace/codec'
import { answerCloseRequestsWithDiscard, languageSteps, runBoot, type BootResult } from './boot'
import { FatalErrorBoundary, FatalScreen } from './FatalScreen'
import { getDesktopBridge, getNativePorts, installPlatform } from '../host/bridge/install'
import type { NativePorts } from '../host/bridge/desktopBridge'
import { install_desktop_cloud, type DesktopCloudPort } from '../session/cloud/installDesktopCloud'
import { read_sync_binding } from '../session/cloudSync/syncBinding'
import type { CloudPage } from '../host/services/cloud/cloudPage'
import { windowSyncSignals } from './syncSignals'
import { windowCloudPage } from './cloudPage'
import { installAiCredentialPort } from '../host/services/aiCredentialPort'
import { createDesktopWorkspaceCodec, type KeyChoice } from '../host/services/desktopCodec'
import type { AiPorts } from '../session/aiKey/aiPorts'
import type { ShellActions } from '../session/store/shellActions'
import { saveManual } from '../host/services/manualDownload'
import { createUpdatesController, type UpdatesController } from '../host/services/updates'
import { takeViewRestartMark, ViewRestartNotice } from './viewRestart'
import { pageReports } from './pageReports'
import { drawAuthenticatorQr } from '../ui/cloud/account/authenticatorQr'
import { desktopMenu } from './desktopMenu'
import { onWindowFront } from './windowWake'

let root: Root | null = null

function pageRoot(): Root {
  const element = document.getElementById('root')
  if (!element) throw new Error('The page has no root element.')
  root ??= createRoot(element)
  return root
}

function localStorageOrNull(): Storage | null {
  try {
    return window.localStorage
  } catch {
    return null
  }
}

const reload = () => window.location.reload()

// The store of this page, built on the host's recovery, file, cloud and AI ports, its update controller and the
// page's clock, timers, randomness and measurement hooks; whether the page was opened from a sign-in or
// invitation link is marked for the hooks first.
function plannerStore(
  ports: NativePorts,
  codec: WorkspaceCodec,
  cloud: { port: DesktopCloudPort | null; page: CloudPage },
  ai: AiPorts,
  shellActions: ShellActions,
  updates: UpdatesController,
): PlannerStore {
  const measurement = window as MeasurementHost
  mark_sensitive_boot(measurement, window.location)
  return createPlannerStore({
    port: recoveryPortOf(ports),
    filePort: workspaceFilePortOf(ports.bridge),
    codec,
    now: () => Date.now(),
    timers: { setTimeout: (callback, ms) => window.setTimeout(callback, ms), clearTimeout: (handle) => window.clearTimeout(handle as number) },
    randomUUID: () => crypto.randomUUID(),
    language: {
      current: () => i18n.current_language(),
      load: (language) => i18n.load_dictionary(language),
      set: (language) => i18n.set_language(language),
    },
    translate: (text) => t(text),
    editorAtStart: new URLSearchParams(window.location.search).get('editor') === '1',
    storage: localStorageOrNull(),
    reload,
    calculations: (host) => create_calculation(host),
    usage: { host: measurement, now: () => performance.now() },
    cloud: {
      port: cloud.port,
      page: cloud.page,
      storage: localStorageOrNull(),
      online: () => navigator.onLine,
      signals: windowSyncSignals(window),
      drawQrCode: drawAuthenticatorQr,
    },
    ai,
    shellActions,
    reports: pageReports,
    updates,
  })
}

export function startPage(): Promise<BootResult> {
  i18n.attachHost(browserLanguageHost())
  const cloudPage = windowCloudPage(window)
  let cloudPort: DesktopCloudPort | null = null
  const viewRestarted = takeViewRestartMark(window.location, window.history)
  // The codec is made before the store that asks the user about a key in a file: until then nobody asks.
  let chooseKey: () => Promise<KeyChoice | null> = () => Promise.resolve(null)
  return runBoot({
    installPlatform,
    getNativePorts,
    getDesktopBridge,
    installCloud: async (bridge) => {
      cloudPort = await install_desktop_cloud(bridge, { readStoredBinding: async () => read_sync_binding(window.localStorage), page: cloudPage })
      return cloudPort
    },
    installAiCredentialPort: (bridge, provider) => installAiCredentialPort(bridge, provider),
    createUpdatesController,
    createWorkspaceCodec: (bridge, ai) =>
      createDesktopWorkspaceCodec({ bridge, chooseKey: () => chooseKey(), refresh: () => ai.refresh() }),
    saveManualPdf(language) {
      const bridge = getDesktopBridge()
      return bridge ? saveManual(bridge, language) : Promise.resolve({ status: 'error', code: 'unsupported' })
    },
    ...languageSteps(i18n),
    renderPlanner(shell) {
      const bridge = getDesktopBridge()
      const ports = getNativePorts()
      if (!ports) throw new Error('Desktop host ports were not installed.')
      const store = plannerStore(ports, shell.codec, { port: cloudPort, page: cloudPage }, { transport: () => shell.ai.transport(), key: shell.ai }, shell.actions, shell.updates)
      chooseKey = () => store.aiKey.ask_key_choice()
      void store.start()
      // The account is checked at start-up: a sign-in remembered on this computer, and the sync it holds, come back without the panel.
      store.cloud.start()
      // The shell's events land in the desktop room from here on; a broken planner stops hearing them, and the
      // fatal screen lets every close go ahead.
      const stopDesktop = store.desktop.install({
        shell,
        menu: desktopMenu(store),
        watch_wake: (onWake) => onWindowFront(window, onWake),
        now: () => performance.now(),
      })
      const fatal = () => {
        stopDesktop()
        if (bridge) answerCloseRequestsWithDiscard(bridge)
      }
      pageRoot().render(
        <StrictMode>
          <FatalErrorBoundary onFatal={fatal}>
            {viewRestarted ? <ViewRestartNotice /> : null}
            <App shell={shell} store={store} reload={reload} />
          </FatalErrorBoundary>
        </StrictMode>,
      )
    },
    renderFatal() {
      pageRoot().render(<FatalScreen />)
    },
  })
}
