// The unit scanner opened from the plan card: a read resolves against the current plan of the active project
// (a planner link of the project at its present layout version, or a bound external code) and a found unit
// is selected on its container. A read made for what was shown before is refused.
import { useMemo } from 'react'
import { resolve_scanned_code, SCAN_WRONG_VERSION } from '../../engine/core/scanResolver'
import { t } from '../../engine/i18n'
import { panel_state_key, stored_plan_status } from '../../session/calculation'
import { useActivePlan, useActiveProject } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { ScanUnitDialog } from './ScanUnitDialog'

function ScanUnitDialogConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const stored = useActivePlan()
  const revisionId = usePlanner((s) => s.workspace.histories?.[project.id]?.currentId ?? null)
  const plan = stored_plan_status(project, stored) === 'current' ? stored : undefined
  const scopeKey = useMemo(() => `${revisionId ?? ''}\n${panel_state_key(project, plan)}`, [revisionId, project, plan])

  const read = (text: string, scope: string): string | undefined => {
    if (scope !== scopeKey) return t(SCAN_WRONG_VERSION)
    const placements = plan?.placements ?? []
    const found = resolve_scanned_code(text, {
      origin: window.location.origin,
      mode: 'local',
      revisionId,
      projectId: project.id,
      placements,
      ...(project.unitIdentifiers ? { identifiers: project.unitIdentifiers } : {}),
    })
    if (found.status === 'invalid') return t(found.reason)
    const unit = placements.find((p) => p.unitId === found.unitId)!
    if (unit.container !== (store.getState().preferences.bin ?? 0)) store.show_container(unit.container)
    store.select_unit(unit.unitId, unit.cargoId)
    store.close_dialog()
    return undefined
  }

  return <ScanUnitDialog scopeKey={scopeKey} onRead={read} onClose={store.close_dialog} />
}

export function ScanUnitConnector() {
  const open = usePlanner((s) => s.view.dialog?.kind === 'scan-unit')
  return open ? <ScanUnitDialogConnector /> : null
}
