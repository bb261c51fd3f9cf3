// The workspace controller's file panels wired to the store: the save question with its name and password,
// the password of an encrypted file to open, and the file with its actions.
import { open_dialog_of } from '../../session/store/dialogs'
import { useCommand } from '../kit/useCommand'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { ManagePanel } from './ManagePanel'
import { SavePanel } from './SavePanel'
import { UnlockPanel } from './UnlockPanel'
import { useDesktopUi } from '../kit/desktopUi'

export function WorkspaceFilePanels() {
  const store = usePlannerStore()
  const actions = store.recovery
  const recovery = usePlanner((s) => s.recovery)
  const dialog = usePlanner((s) => open_dialog_of(s.view, 'workspace-file'))
  const panel = dialog?.panel ?? null
  // The save panel's key choice: a key the store holds, and a codec that can write it into the file.
  const keyConfigured = usePlanner((s) => s.aiKey.status?.configured === true)
  const codecCarriesKey = useDesktopUi().codec?.carriesKey === true
  const open = useCommand('open')
  const save = useCommand('save')
  const saveAs = useCommand('saveAs')
  const pendingFile = recovery.pending !== null && recovery.pending.recovery === null ? recovery.pending : null
  if (panel === 'save') {
    return (
      <SavePanel
        key={`${recovery.fileName}-${recovery.saveAs}`}
        fileName={recovery.fileName}
        encrypted={recovery.encrypted}
        fileCarriesKey={recovery.includeSecrets}
        keyConfigured={keyConfigured}
        codecCarriesKey={codecCarriesKey}
        busy={recovery.busy}
        error={recovery.error}
        onSave={(request) => void actions.submit_save(request)}
        onClose={() => actions.close_panel()}
      />
    )
  }
  if (panel === 'unlock' && pendingFile) {
    return <UnlockPanel fileName={pendingFile.name} busy={recovery.busy} error={recovery.error} onUnlock={(password) => actions.unlock(password)} onClose={() => actions.close_panel()} />
  }
  // While the recovery copy is blocked its own notice carries the choices, so no modal covers it unless the
  // user asked for the panel.
  if (panel === 'manage' && (!recovery.recoveryBlocked || dialog?.asked)) {
    return (
      <ManagePanel
        fileName={recovery.fileName}
        error={recovery.error ?? recovery.recoveryError}
        busy={recovery.busy}
        hasWork={recovery.hasWork}
        open={open}
        save={save}
        saveAs={saveAs}
        // The controller keeps a pending recovery copy's panel: the one the user asked for closes all the same.
        onClose={() => (recovery.pending?.recovery ? store.close_dialog_of('workspace-file') : actions.close_panel())}
      />
    )
  }
  return null
}
