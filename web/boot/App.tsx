// The planner's root component: the providers (the store, the desktop UI context, the workspace files) and
// the mounts of the frame and of the dialogs outside it. The shell's events land in the store's desktop
// room, which the start-up installs.
import { PlannerRoot } from '../frame/PlannerRoot'
import { DesktopUiProvider, useDesktopUi } from '../ui/kit/desktopUi'
import { PlannerProvider, usePlanner, usePlannerStore } from '../ui/kit/usePlanner'
import { AppPanel } from '../ui/navigation/AppPanel'
import type { PlannerStore } from '../session/store/store'
import type { DesktopShell } from '../host/services/desktopShell'
import { WorkspaceFilesMount } from '../frame/WorkspaceFilesMount'
import { ImportedKeyChooser } from '../ui/ai/key/ImportedKeyChooser'
import { CloudAccountButton } from '../ui/cloud/account/CloudAccountButton'
import { CloudSyncLine } from '../ui/cloud/CloudConnector'
import { open_dialog_of } from '../session/store/dialogs'

function AppPanelMount() {
  const store = usePlannerStore()
  const open = usePlanner((s) => open_dialog_of(s.view, 'about') !== null)
  return <AppPanel open={open} onOpenChange={(next) => (next ? store.open_dialog({ kind: 'about' }) : store.close_dialog())} />
}

/** The account button, where the account flows run outside the page. */
function AccountButtonMount() {
  return useDesktopUi().capabilities.externalAccountFlows ? <CloudAccountButton /> : null
}

export function App({ shell, store, reload }: { shell: DesktopShell; store: PlannerStore; reload: () => void }) {
  return (
    <PlannerProvider store={store}>
      <WorkspaceFilesMount shell={shell}>
        <DesktopUiProvider shell={shell}>
          <PlannerRoot reload={reload} version={shell.app.version} topBarStatus={<CloudSyncLine />} topBarExtras={<AppPanelMount />} topBarAccount={<AccountButtonMount />} />
          <ImportedKeyChooser />
        </DesktopUiProvider>
      </WorkspaceFilesMount>
    </PlannerProvider>
  )
}
