// The start screen's table import wired to the store: the imported rows make the first project. It shows
// while the start screen does.
import { open_dialog_of } from '../../session/store/dialogs'
import { useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { useProjectFiles } from '../kit/useProjectFiles'
import { ImportDialog } from './ImportDialog'
import './cargo.css'

export function FirstImportConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const canEdit = useCanEdit()
  const files = useProjectFiles()
  const open = usePlanner((s) => open_dialog_of(s.view, 'first-import') !== null && (s.preferences.page ?? 'planner') === 'planner' && s.recovery.loaded && s.experience.settled && s.experience.firstRun)
  if (!open) return null
  return (
    <ImportDialog
      project={project}
      disabled={!canEdit}
      onImport={async (rows) => {
        if (!(await store.start_first_project({ ...project, cargo: rows }))) return null
        // The first project's fresh view has closed this dialog.
        if (rows.length > 0) store.usage.cargo_added()
        return null
      }}
      onClose={() => {
        store.close_dialog()
        store.usage.stop()
      }}
      onOpenDocumentImport={() => store.cargo.open_document_import()}
      onDownloadTemplate={files.download}
    />
  )
}
