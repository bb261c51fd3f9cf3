// The packing runs (calculation, optimisation, axle balancing), plugged into the workspace store through
// CalculationHost.
//
// The store calls `stop_runs` from edit_project, switch_project, add_project, start_first_project,
// restore_workspace and restore_version, and `clear_results` from undo and redo; the rooms whose edits end
// the runs reach them through their own ports.

import type { Project } from '../../engine/core/model'
import { create_packing_worker } from '../workers/packingClient'
import type { RunWorker } from '../workers/runWorker'
import type { CalculationHost } from './host'
import { CalculationRuns } from './runs'

export * from './host'
export { calculate_button, plan_display_status, stored_plan_status, type CalculateButton, type PlanDisplayStatus } from './planStatus'

export interface CalculationOptions {
  /** Creates the packing worker of one run; a module worker by default. */
  createWorker?: () => RunWorker
}

export function create_calculation(host: CalculationHost, options: CalculationOptions = {}) {
  const runs = new CalculationRuns(host, options.createWorker ?? create_packing_worker)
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
  }
}

export type Calculation = ReturnType<typeof create_calculation>
