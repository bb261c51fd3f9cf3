// The document import of the active project, opened from the cargo import. Its state and steps live in the
// store's document import; the dialog loads with its reader, request and review, not with the page.
import { lazy, Suspense } from 'react'
import { usePlanner } from '../../kit/usePlanner'
import { open_dialog_of } from '../../../session/store/dialogs'

const DocumentImportDialog = lazy(() => import('./DocumentImportDialog').then((m) => ({ default: m.DocumentImportDialog })))

export function DocumentImportConnector() {
  const open = usePlanner((s) => open_dialog_of(s.view, 'document-import') !== null)
  return open ? (
    <Suspense fallback={null}>
      <DocumentImportDialog />
    </Suspense>
  ) : null
}
