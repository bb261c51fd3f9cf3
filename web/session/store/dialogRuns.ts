// The runs three dialogs start, each in a session module of its own: the pallet calculation, the fleet
// search and the cargo table reading. Their states are slices of the store, they are started through the
// store's intents, and every change of the active project reaches them here.
import type { Project } from '../../engine/core/model'
import type { RunWorker } from '../workers/runWorker'
import { create_table_import, IDLE_TABLE_IMPORT, type TableImportState, type TableReader } from '../cargoImport/tableImportRun'
import type { FleetFlow } from '../fleet/fleetFlow'
import { create_fleet_search, IDLE_FLEET_SEARCH, type FleetSearchState } from '../fleet/fleetSearchRun'
import { create_pallet_runs, IDLE_PALLET_RUN, type PalletRunState } from '../pallets/palletRuns'
import { activeOf } from '../shared/activeProject'
import type { StoreCore } from './storeCore'

export interface DialogRunStates {
  pallets: PalletRunState
  fleetSearch: FleetSearchState
  tableImport: TableImportState
}

export const IDLE_DIALOG_RUNS: DialogRunStates = Object.freeze({ pallets: IDLE_PALLET_RUN, fleetSearch: IDLE_FLEET_SEARCH, tableImport: IDLE_TABLE_IMPORT })

/** What runs the dialogs' work; the module workers and the page's table reader unless a test gives others. */
export interface DialogWorkers {
  pallets?: () => RunWorker
  fleet?: () => RunWorker
  readTable?: TableReader
}

export function createDialogRuns(core: StoreCore, subscribe: (listener: () => void) => () => void, fleet: Pick<FleetFlow, 'take_fleet_snapshot' | 'applying'>) {
  const { deps, state, update } = core
  const workers = deps.dialogWorkers ?? {}
  const activeProject = () => activeOf(core.mirror())
  const workspaceEpoch = () => state().workspaceEpoch
  const pallets = create_pallet_runs(
    { activeProject, workspaceEpoch, language: () => deps.language.current(), state: () => state().pallets, publish: (pallets) => update({ pallets }) },
    workers.pallets,
  )
  const fleetSearch = create_fleet_search(
    {
      activeProject,
      state: () => state().fleetSearch,
      publish: (fleetSearch) => update({ fleetSearch }),
      timers: deps.timers,
      take_snapshot: (shown) => void fleet.take_fleet_snapshot(shown),
      applying: () => fleet.applying(),
    },
    workers.fleet,
  )
  const tableImport = create_table_import({ activeProject, workspaceEpoch, state: () => state().tableImport, publish: (tableImport) => update({ tableImport }) }, workers.readTable)

  // The mirror changes in the same step as the rendered workspace, so comparing the active project's
  // object after each update sees every edit, undo, switch and restore once.
  let shown: Project = activeProject()
  subscribe(() => {
    const present = activeProject()
    if (present === shown) return
    shown = present
    pallets.project_changed()
    fleetSearch.project_changed()
  })

  return { pallets, fleetSearch, tableImport }
}
