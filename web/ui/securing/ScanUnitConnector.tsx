// The unit scanner opened from the plan card, drawn by the dialog host while the register holds it: a read
// resolves against the current plan of the active project (a planner link of the project at its present
// layout version, or a bound external code) and a found unit is selected on its container. A read made for
// what was shown before is refused.
import { useMemo } from 'react'
import { resolve_scanned_code, SCAN_WRONG_VERSION } from '../../engine/core/scanResolver'
import { t } from '../../engine/i18n'
import { useActivePlan, useActiveProject } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { ScanUnitDialog } from './ScanUnitDialog'
import { scan_scope } from './scanScope'

export function ScanUnitConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const stored = useActivePlan()
  const revisionId = usePlanner((s) => s.workspace.histories?.[project.id]?.currentId ?? null)
  const scope = useMemo(() => scan_scope(project, stored, revisionId, window.location.origin), [project, stored, revisionId])

  const read = (text: string, key: string): string | undefined => {
    if (key !== scope.key) return t(SCAN_WRONG_VERSION)
    const found = resolve_scanned_code(text, scope.context)
    if (found.status === 'invalid') return t(found.reason)
    // A found unit is always one of the context's placements.
    const unit = stored!.placements.find((p) => p.unitId === found.unitId)!
    if (unit.container !== (store.getState().preferences.bin ?? 0)) store.show_container(unit.container)
    store.select_unit(unit.unitId, unit.cargoId)
    store.close_dialog()
    return undefined
  }

  return <ScanUnitDialog scopeKey={scope.key} onRead={read} onClose={store.close_dialog} />
}
