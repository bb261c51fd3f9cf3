// The fleet room: the fleet search its dialog runs and the selection that applies a chosen fleet, over one
// snapshot of the project. A change of the active project ends a search made for the project as it was.
import type { Project } from '../../engine/core/model'
import type { FleetCandidate, FleetSearchResult } from '../../engine/solvers/fleetOptions'
import { follow_active_project } from '../shared/activeProject'
import type { ChangeHost } from '../shared/changeHost'
import type { Timers } from '../shared/timers'
import type { ViewEffects } from '../shared/viewEffects'
import type { RunWorker } from '../workers/runWorker'
import type { FleetDialog } from './dialogs'
import { FleetFlow } from './fleetFlow'
import { create_fleet_search, IDLE_FLEET_SEARCH, type FleetSearchHost } from './fleetSearchRun'

/** What the fleet search and selection read and ask of the store. */
export interface FleetCore {
  deps: { now(): number; timers: Timers; dialogWorkers?: { fleet?: () => RunWorker } }
  slice(key: 'fleet'): Pick<FleetSearchHost, 'state' | 'publish'>
  subscribe(listener: () => void): () => void
  activeProject(): Project
  change: ChangeHost
  effects: ViewEffects
  view: { open_dialog(dialog: FleetDialog): void; close_dialog_of(kind: 'fleet'): void; dialog_of(kind: 'fleet'): FleetDialog | null }
  room(key: 'calculation'): { readonly state: { busy: boolean }; stop_runs(): void }
}

export const fleetRoom = {
  key: 'fleet' as const,
  initial: IDLE_FLEET_SEARCH,
  create: (core: FleetCore) => {
    const { deps, effects, view } = core
    const calculations = core.room('calculation')
    const flow = new FleetFlow({
      ...core.change,
      runs_busy: () => calculations.state.busy,
      stop_runs: () => calculations.stop_runs(),
      stop_playback: effects.stop_playback,
      open_fleet_dialog: () => view.open_dialog({ kind: 'fleet' }),
      close_fleet_dialog: () => view.close_dialog_of('fleet'),
      fleet_dialog_open: () => view.dialog_of('fleet') !== null,
      show_applied_fleet(): void {
        effects.show_container(0)
        effects.show_all_steps()
        effects.select_unit(null)
      },
      now: () => deps.now(),
    })
    const search = create_fleet_search(
      {
        ...core.slice('fleet'),
        activeProject: core.activeProject,
        timers: deps.timers,
        take_snapshot: (shown) => void flow.take_fleet_snapshot(shown),
        applying: () => flow.applying(),
      },
      deps.dialogWorkers?.fleet,
    )
    follow_active_project(core.subscribe, core.activeProject, search.project_changed)
    return {
      /** The search the dialog runs: its start, stop, choice and end. */
      search,
      /** The transport-selection button. */
      open_fleet_search: () => flow.open_fleet_search(),
      close_fleet_search: () => flow.close_fleet_search(),
      /** The dialog's `onApply`. */
      apply_fleet: (candidate: FleetCandidate, result: FleetSearchResult) => flow.apply_fleet(candidate, result),
      /** Follows every adopted change: a dialog whose snapshot no longer matches closes. */
      check_fleet_dialog: () => flow.check_fleet_dialog(),
    }
  },
}
