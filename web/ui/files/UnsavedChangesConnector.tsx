// The unsaved-changes question wired to the store: the question its dialog holds, answered through the
// store's leave question.
import { open_dialog_of } from '../../session/store/dialogs'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { UnsavedChangesDialog } from './UnsavedChangesDialog'

export function UnsavedChangesConnector() {
  const store = usePlannerStore()
  const question = usePlanner((s) => open_dialog_of(s.view, 'unsaved-changes')?.question ?? null)
  const fileName = usePlanner((s) => (s.recovery.hasFile ? s.recovery.fileName : null))
  if (!question) return null
  const { leave } = store
  return <UnsavedChangesDialog state={question} fileName={fileName} onSave={() => void leave.save()} onDiscard={leave.discard} onCancel={leave.cancel} />
}
