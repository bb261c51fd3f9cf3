// The planner's root component: the store, the host actions, the workspace files, the desktop
// integration (close handshake, files from outside, the native menu) and the frame.
import { t } from '../engine/i18n'
import { msg } from '../engine/i18n/messages'
import { errorMessage } from '../host/services/errorMessage'
import { PlannerRoot } from '../frame/PlannerRoot'
import { DesktopUiProvider, useDesktopUi } from '../ui/kit/desktopUi'
import { PlannerProvider, usePlanner, usePlannerStore } from '../ui/kit/usePlanner'
import { AppPanel } from '../ui/navigation/AppPanel'
import type { PlannerStore } from '../session/store/store'
import type { DesktopShell } from '../host/services/desktopShell'
import { DesktopIntegration } from '../frame/DesktopIntegration'
import { decideHostClose, hostCloseFailed, type HostCloseDeps } from '../frame/hostCloseDecision'
import { openHostFile } from '../frame/hostFileOpened'
import { useMenuCommands } from '../frame/useMenuCommands'
import { WorkspaceFilesMount } from '../frame/WorkspaceFilesMount'
import { ImportedKeyChooser } from '../ui/ai/key/ImportedKeyChooser'
import { CloudAccountButton } from '../ui/cloud/account/CloudAccountButton'
import { CloudSyncLine } from '../ui/cloud/CloudConnector'
import { useStaleRefresh } from '../frame/useStaleRefresh'
import { open_dialog_of } from '../session/store/dialogs'

// A file handed over from outside (a double click, a launch argument) that could not be opened.
const FILE_NOT_OPENED = msg('Файл «{p0}» не открыт. {p1}')


function DesktopWiring({ shell, store }: { shell: DesktopShell; store: PlannerStore }) {
  const closeDeps: HostCloseDeps = {
    updateApplying: () => store.getState().updates.applying,
    setUpdateApplying: store.updates.set_applying,
    committing: () => store.getState().savingInProgress,
    aiReplyPending: () => store.assistant.reply_pending(),
    controllerBusy: () => store.getState().recovery.busy,
    controllerCanEdit: () => store.recovery.can_edit(),
    confirmLeave: (reason) => store.leave.confirm_leave(reason),
    stopCalculations: () => store.calculation.stop_runs(),
    notify: (text) => store.notify(text),
  }
  const menu = useMenuCommands({ onStates: shell.publishMenuState })
  useStaleRefresh(shell)
  return (
    <DesktopIntegration
      shell={shell}
      closesWithoutLoss={() => store.recovery.clean()}
      decideClose={(request) => decideHostClose(request, closeDeps)}
      onCloseFailed={(request) => hostCloseFailed(request, closeDeps)}
      openDescriptor={(descriptor) =>
        void openHostFile(descriptor, {
          updateApplying: () => store.getState().updates.applying,
          confirmLeave: (target) => store.leave.confirm_leave('file-association', target),
          openDescriptor: (d) => store.recovery.open_descriptor(d),
        })
      }
      onFileRefused={(file) => store.notify(FILE_NOT_OPENED, { p0: file.name, p1: t(errorMessage(file.code, file)) })}
      onMenuCommand={menu.dispatch}
    />
  )
}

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
          <DesktopWiring shell={shell} store={store} />
          <ImportedKeyChooser />
        </DesktopUiProvider>
      </WorkspaceFilesMount>
    </PlannerProvider>
  )
}
