// The checks tab's securing section for the active project, saving through the calculation runs.
import { usePlannerStore } from '../kit/usePlanner'
import { SecuringPanel } from './SecuringPanel'
import { usePanelPresent } from './usePanelPresent'

export function SecuringPanelConnector() {
  const store = usePlannerStore()
  const panel = usePanelPresent()
  return <SecuringPanel {...panel} onSave={(record, capture) => store.securing.save_securing_cases(record, capture)} />
}
