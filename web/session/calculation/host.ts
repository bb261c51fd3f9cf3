// What the packing runs need of the application root, and the run state they report back. The root
// (the workspace store) implements CalculationHost; the runs never touch the store or the bridge otherwise,
// and what the page shows of an accepted plan is the store's to decide.

import type { Project } from '../../engine/core/model'
import type { OptimizationReply } from '../../engine/solvers/optimizer'
import type { AxleOptimization } from '../../engine/solvers/axleBalance'
import type { ChangeHost } from '../shared/changeHost'
import type { SearchSnapshot } from '../shared/searchSnapshot'

export interface ShownOptimisation {
  reply: OptimizationReply
  snapshot: SearchSnapshot
}

export interface ShownAxleBalance {
  reply: AxleOptimization
  snapshot: SearchSnapshot
}

/** Everything about runs that the page renders. Replaced as a whole on every change. */
export interface RunState {
  /** Any run (calculation, optimisation, axle search) holds the worker slot. */
  busy: boolean
  /** The run in the slot is a calculation. */
  calculating: boolean
  optimising: boolean
  axleSearching: boolean
  /** Attempts reported by the running search so far. */
  attempts: number
  optimisation: ShownOptimisation | null
  axleBalance: ShownAxleBalance | null
}

export const IDLE_RUN_STATE: RunState = Object.freeze({
  busy: false,
  calculating: false,
  optimising: false,
  axleSearching: false,
  attempts: 0,
  optimisation: null,
  axleBalance: null,
})

export interface CalculationHost extends ChangeHost {
  /** Resolves once the commits under way have been written (at once when there are none). */
  commits_settled(): Promise<void>
  /** Receives the run state after every change. */
  publish_run_state(state: RunState): void
  /** A run started: the loading playback stops. */
  stop_playback(): void
  /** A search result was accepted: the plan is shown with every loading step. */
  show_all_steps(): void
  /** A calculation of `project` was accepted: every step, a container the project has, no unit selected. */
  show_calculated_plan(project: Project): void
  /** Anonymous usage milestone, such as "plan_calculated". */
  usage_event(name: string): void
}
