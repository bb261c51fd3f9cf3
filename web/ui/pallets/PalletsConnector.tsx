// The pallet planner and the details of one pallet row, wired to the store. Both are loaded when first
// opened; applying pallets goes through the runs' apply_pallets, a saved pallet row is an ordinary cargo edit.
import { Suspense, lazy } from 'react'
import type { CargoRow } from '../../engine/core/model'
import { UnitSystemProvider } from '../kit/measurements'
import { useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { page_dialog } from '../../session/store/dialogs'

const PalletPlanner = lazy(() => import('./PalletPlanner').then((m) => ({ default: m.PalletPlanner })))
const PalletDetails = lazy(() => import('./PalletDetails').then((m) => ({ default: m.PalletDetails })))

export function PalletsConnector() {
  const store = usePlannerStore()
  const project = useActiveProject()
  const canEdit = useCanEdit()
  const searching = usePlanner((s) => s.runs.optimising || s.runs.axleSearching)
  const dialog = usePlanner((s) => page_dialog(s.view))
  const detailsOf = dialog?.kind === 'pallet-details' ? dialog.rowId : null
  // The store closes the details once their row is gone (an undo can take it away while they are open).
  const row = detailsOf === null ? undefined : project.cargo.find((r) => r.id === detailsOf && r.pallet !== undefined)

  if (dialog?.kind === 'pallets') {
    return (
      <Suspense fallback={null}>
        <PalletPlanner
          project={project}
          disabled={!canEdit || searching}
          onApply={(cargo, sourceProject) => store.pallets.apply_pallets(cargo, sourceProject)}
          onClose={store.close_dialog}
        />
      </Suspense>
    )
  }

  if (!row) return null
  // The same save as the cargo form's: validation first, one project edit, the dialog closed on success.
  const save = async (edited: CargoRow) => {
    const refused = await store.cargo.save_row(edited)
    if (refused) store.notify(refused)
  }
  return (
    <Suspense fallback={null}>
      <UnitSystemProvider system={project.unitSystem ?? 'metric'}>
        <PalletDetails key={row.id} cargo={row} disabled={!canEdit} onSave={(edited) => void save(edited)} onClose={store.close_dialog} />
      </UnitSystemProvider>
    </Suspense>
  )
}
