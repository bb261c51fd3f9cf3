// What both export surfaces of the planner page read and do: the store's export state and intents.
import { useMemo } from 'react'
import type { ReportKind } from '../../session/exports/reportExports'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'

export function useExports() {
  const store = usePlannerStore()
  const exporting = usePlanner((s) => s.exports.exporting)
  const progress = usePlanner((s) => s.exports.progress)
  const languageSaving = usePlanner((s) => s.exports.languageSaving)
  const actions = useMemo(
    () => ({
      onExport: (kind: ReportKind) => void store.exports.export_report(kind),
      onShare: () => store.cloud.share_plan(),
      onCompanyProfile: () => store.open_dialog({ kind: 'company-profile' }),
      onProjectJson: () => void store.exports.export_project(),
      onCargoCsv: () => void store.exports.export_cargo_csv(),
    }),
    [store],
  )
  return { exporting, progress, languageSaving, actions }
}
