// The checks tab of the active project, wired to the store; the securing and unit-code panels come in as slots.
import type { ReactNode } from 'react'
import { stored_plan_status } from '../../session/calculation'
import { useOpenExternal } from '../kit/useOpenExternal'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { ChecksTab } from './ChecksTab'

export function ChecksTabConnector({ securingPanel, unitCodesPanel }: { securingPanel?: ReactNode; unitCodesPanel?: ReactNode }) {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const container = usePlanner((s) => s.preferences.bin ?? 0)
  const busy = usePlanner((s) => s.runs.busy)
  const axleSearching = usePlanner((s) => s.runs.axleSearching)
  const openExternal = useOpenExternal()
  return (
    <ChecksTab
      project={project}
      plan={plan}
      planStatus={stored_plan_status(project, plan)}
      container={container}
      busy={busy}
      axleSearching={axleSearching}
      canEdit={canEdit}
      onBalanceAxles={() => store.calculation.balance_axle_loads()}
      onOpenCargo={(rowId) => store.open_cargo_form(rowId)}
      onFindTransport={() => store.fleet.open_fleet_search()}
      onOpenLink={openExternal}
      securingPanel={securingPanel}
      unitCodesPanel={unitCodesPanel}
    />
  )
}
