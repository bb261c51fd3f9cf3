// The checks tab's external unit codes section for the active project, saving through the calculation runs.
import { usePlannerStore } from '../kit/usePlanner'
import { UnitCodesPanel } from './UnitCodesPanel'
import { usePanelPresent } from './usePanelPresent'

export function UnitCodesPanelConnector() {
  const store = usePlannerStore()
  const panel = usePanelPresent()
  return <UnitCodesPanel {...panel} onSave={(record, capture) => store.securing.save_unit_identifiers(record, capture)} />
}
