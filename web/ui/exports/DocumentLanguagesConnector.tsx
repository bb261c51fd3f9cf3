// The active project's document language choices, saved through the page's exports.
import { LANGUAGES } from '../../engine/i18n'
import { useActiveProject } from '../kit/selectors'
import { DocumentLanguages } from './DocumentLanguages'

export function DocumentLanguagesConnector({ disabled, onChange }: { disabled: boolean; onChange: (which: 'primary' | 'secondary', value: string) => void }) {
  const project = useActiveProject()
  return <DocumentLanguages project={project} languages={LANGUAGES} disabled={disabled} onChange={onChange} />
}
