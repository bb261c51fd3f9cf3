// The result card's exports of the active project, with the page's export state.
import { useLanguage } from '../kit/useLanguage'
import { plan_display_status } from '../../session/calculation'
import type { UsageTracker } from '../../session/usageTracker'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner } from '../kit/usePlanner'
import { document_label } from './documentLabel'
import { DocumentLanguagesConnector } from './DocumentLanguagesConnector'
import type { ExportPorts } from './exports'
import { ResultExports } from './ResultExports'
import { useExports } from './useExports'

export function ResultExportsConnector({ tracker, loadReport }: { tracker: UsageTracker | null; loadReport?: ExportPorts['loadReport'] }) {
  const language = useLanguage()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const runs = usePlanner((s) => s.runs)
  const exports = useExports(tracker, loadReport)
  return (
    <ResultExports
      current={plan_display_status(project, plan, runs) === 'current'}
      hasPalletRow={project.cargo.some((row) => row.pallet !== undefined)}
      exporting={exports.exporting}
      languageSaving={exports.languageSaving}
      plannerBusy={runs.busy}
      documentLabel={document_label(project, language)}
      documentLanguages={<DocumentLanguagesConnector disabled={exports.languageSaving || !canEdit} onChange={(which, value) => void exports.saveDocumentLanguage(which, value)} />}
      onExport={exports.exportReport}
      {...exports.fileActions}
    />
  )
}
