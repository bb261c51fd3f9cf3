// Calculation runs and accepted results, plugged into the workspace store through CalculationHost.
//
// The store calls `stop_runs` from edit_project, switch_project, add_project, start_first_project,
// restore_workspace and restore_version; `clear_results` from undo and redo; and `check_fleet_dialog`
// after every adopted workspace change.

import type { Project } from '../../engine/core/model'
import { check_fleet_options } from '../../engine/solvers/fleetOptions'
import { create_packing_worker } from '../workers/packingClient'
import type { CalculationHost, PackingWorker } from './host'
import { accept_ai_proposal } from './aiProposal'
import * as edits from './handEdits'
import { FleetFlow, type FleetOptionsCheck } from './fleet'
import { CalculationRuns } from './runs'
import { save_equipment } from '../transport/transportEdits'

export * from './host'
export { calculate_button, plan_display_status, stored_plan_status, type CalculateButton, type PlanDisplayStatus } from './planStatus'
export { history_version, snapshot_matches, take_search_snapshot } from './snapshot'
export { panel_state_key, same_unit_set, toggle_pin_list } from './editRules'
export { vehicle_rate_key } from '../../engine/solvers/fleetOptions'
export { accept_fleet_candidate, type FleetCandidate, type FleetSearchResult, type FleetSearchSnapshot } from './fleet'
export type { PanelCapture, PositionOutcome } from './handEdits'
export { CalculationRuns } from './runs'

export interface CalculationOptions {
  /** Creates the packing worker of one run; a module worker by default. */
  createWorker?: () => PackingWorker
  /** The fleet search's option check; the search's own by default. */
  checkFleetOptions?: FleetOptionsCheck
  now?: () => number
}

export function create_calculation(host: CalculationHost, options: CalculationOptions = {}) {
  const runs = new CalculationRuns(host, options.createWorker ?? create_packing_worker)
  const ctx: edits.EditContext = { host, runs, now: options.now ?? Date.now }
  const fleet = new FleetFlow(ctx, options.checkFleetOptions ?? check_fleet_options)
  return {
    get state() {
      return runs.state
    },
    calculate_plan: (project: Project) => runs.calculate_plan(project),
    cancel_run: () => runs.cancel_run(),
    stop_runs: () => runs.stop_runs(),
    stop_search: () => runs.stop_search(),
    clear_results: () => runs.clear_results(),
    optimise_layout: () => runs.optimise_layout(),
    accept_improvement: runs.accept_improvement.bind(runs),
    balance_axle_loads: () => runs.balance_axle_loads(),
    accept_axle_balance: runs.accept_axle_balance.bind(runs),
    open_fleet_search: () => fleet.open_fleet_search(),
    take_fleet_snapshot: (shown: Project) => fleet.take_fleet_snapshot(shown),
    check_fleet_dialog: () => fleet.check_fleet_dialog(),
    close_fleet_search: () => fleet.close_fleet_search(),
    apply_fleet: fleet.apply_fleet.bind(fleet),
    // The transport form's edit lives with the transport; the page reaches it here beside the runs it stops.
    save_equipment: save_equipment.bind(null, ctx),
    apply_pallets: edits.apply_pallets.bind(null, ctx),
    save_securing_cases: edits.save_securing_cases.bind(null, ctx),
    save_unit_identifiers: edits.save_unit_identifiers.bind(null, ctx),
    toggle_pin: edits.toggle_pin.bind(null, ctx),
    begin_manual_build: () => edits.begin_manual_build(ctx),
    open_editor: () => edits.open_editor(ctx),
    apply_editor_change: edits.apply_editor_change.bind(null, ctx),
    apply_position: edits.apply_position.bind(null, ctx),
    accept_ai_proposal: accept_ai_proposal.bind(null, ctx),
  }
}

export type Calculation = ReturnType<typeof create_calculation>
