// The full experience's export menu of the active project, with its own export state.
import { useEffect, useState } from 'react'
import { plan_is_current } from '../../engine/core/fingerprint'
import type { UsageTracker } from '../../session/usageTracker'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { DocumentLanguagesConnector } from './DocumentLanguagesConnector'
import { ExportMenu } from './ExportMenu'
import type { ExportPorts } from './exports'
import { useExports } from './useExports'

export function ExportMenuConnector({ tracker, loadReport }: { tracker: UsageTracker | null; loadReport?: ExportPorts['loadReport'] }) {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const exports = useExports(tracker, loadReport)
  const busy = usePlanner((s) => s.runs.busy)
  const [open, setOpen] = useState(false)
  useEffect(() => {
    const keydown = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !store.getState().preferences.editorOpen) setOpen(false)
    }
    window.addEventListener('keydown', keydown)
    return () => window.removeEventListener('keydown', keydown)
  }, [store])
  return (
    <ExportMenu
      open={open}
      onOpenChange={setOpen}
      hasCurrentPlan={plan_is_current(project, plan)}
      hasPalletRow={project.cargo.some((row) => row.pallet !== undefined)}
      exporting={exports.exporting}
      progress={exports.progress}
      languageSaving={exports.languageSaving}
      plannerBusy={busy}
      documentLanguages={<DocumentLanguagesConnector disabled={exports.languageSaving || !canEdit} onChange={(which, value) => void exports.saveDocumentLanguage(which, value)} />}
      onExport={exports.exportReport}
      {...exports.fileActions}
    />
  )
}
