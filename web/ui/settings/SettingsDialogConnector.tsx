// The project settings dialog of the active project, wired to the store: a change of the unit system alone
// is stored without a history entry, a change of the project's identity or planning options is an edit.
import { useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlannerStore } from '../kit/usePlanner'
import { SettingsDialog } from './SettingsDialog'

export function SettingsDialogConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const canEdit = useCanEdit()
  return (
    <SettingsDialog
      project={project}
      canEdit={canEdit}
      onSave={async (save) => {
        if (save.kind === 'unitSystemOnly') return store.persist_project({ ...save.project, updatedAt: store.timestamp() })
        const { id: _id, ...patch } = save.project
        return save.kind === 'identity' ? store.edit_identity(patch) : store.edit_project(patch)
      }}
      onClose={store.close_dialog}
      onNotice={(text) => store.notify(text)}
    />
  )
}
