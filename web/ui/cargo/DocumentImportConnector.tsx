// The document import of the active project, opened from the cargo import: the AI settings, the language
// and the key state it needs, and the reviewed rows committed as one edit of the cargo list and the
// catalogue, so that one undo takes both back.
import { lazy, Suspense } from 'react'
import type { AiCredentialPort } from '../../host/services/aiCredentialPort'
import { useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'

// The reader, the request and the review load with the dialog, not with the page.
const DocumentImportDialog = lazy(() => import('./DocumentImportDialog').then((m) => ({ default: m.DocumentImportDialog })))

export function DocumentImportConnector({ port }: { port: AiCredentialPort }) {
  const open = usePlanner((s) => s.view.dialog?.kind === 'document-import')
  return open ? <OpenDocumentImport port={port} /> : null
}

function OpenDocumentImport({ port }: { port: AiCredentialPort }) {
  const store = usePlannerStore()
  const project = useActiveProject()
  const canEdit = useCanEdit()
  const catalog = usePlanner((s) => s.workspace.catalog)
  const catalogIdentity = usePlanner((s) => s.workspace.catalogIdentity)
  const settings = usePlanner((s) => s.ai.settings)
  const language = usePlanner((s) => s.preferences.language)
  return (
    <Suspense fallback={null}>
      <DocumentImportDialog
        project={project}
        catalog={catalog}
        canEdit={canEdit}
        settings={settings}
        language={language}
        keyConfigured={() => port.credential().configured}
        onApply={(cargo, next) => store.edit_project({ cargo }, next ? { catalog: next, ...(catalogIdentity ? { catalogIdentity } : {}) } : undefined)}
        onChooseModel={(modelId) => store.setAiSettings({ ...settings, modelId })}
        onClose={store.close_dialog}
      />
    </Suspense>
  )
}
