// The workspace controller's file panels wired to the store: the save question with its name and password,
// the password of an encrypted file to open, and the file with its actions.
import { open_dialog_of } from '../../session/store/dialogs'
import { useCommand } from '../kit/useCommand'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { ManagePanel } from './ManagePanel'
import { SavePanel } from './SavePanel'
import { UnlockPanel } from './UnlockPanel'
import { useFileKeyHost } from './WorkspaceFiles'

export function WorkspaceFilePanels() {
  const controller = usePlannerStore().controller
  const recovery = usePlanner((s) => s.recovery)
  const panel = usePlanner((s) => open_dialog_of(s.view, 'workspace-file')?.panel ?? null)
  const { keyConfigured, codecCarriesKey } = useFileKeyHost()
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
        onSave={(request) => void controller.save(request)}
        onClose={() => controller.close()}
      />
    )
  }
  if (panel === 'unlock' && pendingFile) {
    return <UnlockPanel fileName={pendingFile.name} busy={recovery.busy} error={recovery.error} onUnlock={(password) => controller.unlock(password)} onClose={() => controller.close()} />
  }
  // While the recovery copy is blocked its own notice carries the choices, so no modal covers it.
  if (panel === 'manage' && !recovery.recoveryBlocked) {
    return (
      <ManagePanel
        fileName={recovery.fileName}
        error={recovery.error ?? recovery.recoveryError}
        busy={recovery.busy}
        open={open}
        save={save}
        saveAs={saveAs}
        onClose={() => controller.close()}
      />
    )
  }
  return null
}
