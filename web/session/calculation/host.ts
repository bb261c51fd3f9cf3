// What the calculation runs need of the application root, and the run state they report back. The root
// (the workspace store) implements CalculationHost; the runs never touch the store or the bridge otherwise.

import type { Plan, Project } from '../../engine/core/model'
import type { Workspace } from '../../engine/workspace/workspaceRecord'
import type { OptimizationReply } from '../../engine/solvers/optimizer'
import type { AxleOptimization } from '../../engine/solvers/axleBalance'

import type { UndoEntry } from '../store/undoStack'

export type { UndoEntry }

/** The present of the active project that a search result or an editor session was computed for. */
export interface SearchSnapshot {
  projectId: string
  fingerprint: string
  /** The stored plan object, compared by identity. */
  plan: Plan | undefined
  /** The layout history's `currentId`, or undefined when the project has no history. */
  version: string | undefined
  epoch: number
}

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
  /** A chosen fleet is being committed. */
  fleetApplying: boolean
}

export const IDLE_RUN_STATE: RunState = Object.freeze({
  busy: false,
  calculating: false,
  optimising: false,
  axleSearching: false,
  attempts: 0,
  optimisation: null,
  axleBalance: null,
  fleetApplying: false,
})

/** The part of a Worker the runs use; a real module Worker fits, and tests pass a fake. */
export interface PackingWorker {
  postMessage(message: unknown): void
  terminate(): void
  onmessage: ((event: MessageEvent) => void) | null
  onerror: ((event: ErrorEvent) => void) | null
}

export interface CalculationHost {
  /** The last adopted workspace (the synchronous mirror), read afresh on every call. */
  workspace(): Workspace
  /** The project whose id is `activeId`, else the first project. */
  activeProject(): Project | undefined
  workspaceEpoch(): number
  /** False while a commit runs, an update is being applied or the recovery controller refuses edits. */
  can_edit(): boolean
  /** Resolves once the commits under way have been written (at once when there are none). */
  commits_settled(): Promise<void>
  /** The change pipeline; resolves true once the new workspace is committed and adopted. */
  commit_change(project: Project, plan: Plan | undefined, reason: string): Promise<boolean>
  /**
   * Commits the patched active project without a plan and records its own undo step. The store's
   * edit_project also calls CalculationRuns.stop_runs (every project edit ends the runs).
   */
  edit_project(patch: Partial<Project>): Promise<boolean>
  /** Appends to the undo stack (cut to the last 29 first) and clears the redo list. */
  push_undo(entry: UndoEntry): void
  /** Shows the one transient notice; `text` is a source-language text with its values filled in. */
  notify(text: string): void
  /** Receives the run state after every change. */
  publish_run_state(state: RunState): void
  stop_playback(): void
  show_all_steps(): void
  /** Selects a placed unit, or nothing. */
  select_unit(unitId: string | null): void
  selected_unit(): string | null
  /** Index of the container the plan view shows. */
  shown_container(): number
  show_container(index: number): void
  /** Opens the 3D editor (in "add" mode when `build`) and switches the view to 3D. */
  open_editor(build: boolean): void
  /** Opens or closes the fleet selection dialog. */
  open_fleet_dialog(): void
  close_fleet_dialog(): void
  /** Anonymous usage milestone, such as "plan_calculated". */
  usage_event(name: string): void
}
