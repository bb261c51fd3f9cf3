// The result card's exports of the active project.
import { useLanguage } from '../kit/useLanguage'
import { plan_display_status } from '../../session/calculation'
import { useActivePlan, useActiveProject } from '../kit/selectors'
import { usePlanner } from '../kit/usePlanner'
import { document_label } from './documentLabel'
import { DocumentLanguagesConnector } from './DocumentLanguagesConnector'
import { ResultExports } from './ResultExports'
import { useExports } from './useExports'

export function ResultExportsConnector() {
  const language = useLanguage()
  const project = useActiveProject()
  const plan = useActivePlan()
  const runs = usePlanner((s) => s.runs)
  const exports = useExports()
  return (
    <ResultExports
      current={plan_display_status(project, plan, runs) === 'current'}
      hasPalletRow={project.cargo.some((row) => row.pallet !== undefined)}
      exporting={exports.exporting}
      languageSaving={exports.languageSaving}
      plannerBusy={runs.busy}
      documentLabel={document_label(project, language)}
      documentLanguages={<DocumentLanguagesConnector />}
      {...exports.actions}
    />
  )
}
