// The active project's document language choices, saved through the store's exports.
import { LANGUAGES } from '../../engine/i18n'
import { useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { DocumentLanguages } from './DocumentLanguages'

export function DocumentLanguagesConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const canEdit = useCanEdit()
  const saving = usePlanner((s) => s.exports.languageSaving)
  return <DocumentLanguages project={project} languages={LANGUAGES} disabled={saving || !canEdit} onChange={(which, value) => void store.exports.save_document_language(which, value)} />
}
