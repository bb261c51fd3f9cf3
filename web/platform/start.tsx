// The boot chain wired to the real modules, and the rendering of its two ends.
import { StrictMode } from 'react'
import { createRoot, type Root } from 'react-dom/client'
import { App } from '../App'
import { i18n } from '../planner/i18n'
import { pageWorkspaceCodec } from '../workspace/codec'
import { answerCloseRequestsWithDiscard, languageSteps, runBoot, type BootResult } from './boot'
import { FatalErrorBoundary, FatalScreen } from './fatal_screen'
import { getDesktopBridge, getNativePorts, installPlatform } from './install'
import {
  createUpdatesControllerStandIn,
  installAiCredentialPortStandIn,
  installDesktopCloudStandIn,
  saveManualPdfStandIn,
} from './standins'
import { takeViewRestartMark, ViewRestartNotice } from './view_restart'

let root: Root | null = null

function pageRoot(): Root {
  const element = document.getElementById('root')
  if (!element) throw new Error('The page has no root element.')
  root ??= createRoot(element)
  return root
}

export function startPage(): Promise<BootResult> {
  const viewRestarted = takeViewRestartMark(window.location, window.history)
  return runBoot({
    installPlatform,
    getNativePorts,
    getDesktopBridge,
    installCloud: installDesktopCloudStandIn,
    installAiCredentialPort: installAiCredentialPortStandIn,
    createUpdatesController: createUpdatesControllerStandIn,
    createWorkspaceCodec: () => pageWorkspaceCodec,
    saveManualPdf: saveManualPdfStandIn,
    ...languageSteps(i18n),
    renderPlanner(shell) {
      const bridge = getDesktopBridge()
      pageRoot().render(
        <StrictMode>
          <FatalErrorBoundary onFatal={() => bridge && answerCloseRequestsWithDiscard(bridge)}>
            {viewRestarted ? <ViewRestartNotice /> : null}
            <App shell={shell} />
          </FatalErrorBoundary>
        </StrictMode>,
      )
    },
    renderFatal() {
      pageRoot().render(<FatalScreen />)
    },
  })
}
