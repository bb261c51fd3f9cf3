// The seam between the store and the calculation runs (automatic and requested calculations, optimisation,
// axle balancing, fleet search, pallet building). The store owns the workspace and the pipeline; the runs
// module is created once with the host below and owns its workers. The store calls it to start the automatic
// calculation and to stop every run when an edit, a restore or a readiness change makes runs stale.
import type { Plan, Project, Workspace } from '../../core'
import type { Experience } from './experience'
import type { UndoEntry } from './undoStack'

/** What the runs module keeps in the store so views can render it; its `results` are the module's own. */
export interface CalculationState {
  /** The kind of the run in progress ("calculate", "optimize", "axles", "fleet", "pallets"…), or null. */
  running: string | null
  /** 0 to 1 while a run reports progress, else null. */
  progress: number | null
  /** A fleet search dialog is open: the automatic calculation waits. */
  fleetSearchOpen: boolean
  /** Shown optimisation, axle-balancing and search results, keyed by the module. */
  results: Readonly<Record<string, unknown>>
}

export const IDLE_CALCULATION: CalculationState = Object.freeze({ running: null, progress: null, fleetSearchOpen: false, results: Object.freeze({}) })

export interface CommitRequest {
  project: Project
  plan?: Plan
  reason: string
  restoredFrom?: string
  catalog?: { catalog: Workspace['catalog']; catalogIdentity?: Workspace['catalogIdentity'] }
}

/** The store's primitives a runs module uses. Every read is of the synchronous mirror. */
export interface CalculationHost {
  getWorkspace(): Workspace
  getActiveProject(): Project
  /** Grows with every restore; a result captured under an older epoch is dropped. */
  getEpoch(): number
  getExperience(): Experience
  can_edit(): boolean
  /** The change pipeline: verification, history, durable commit, then adoption. */
  commit_change(request: CommitRequest): Promise<boolean>
  /** Records an undo step for an accepted result (the state before it). */
  push_undo(entry: UndoEntry): void
  /** One transient notice; a source text with its parameters. */
  notify(text: string, params?: Record<string, string | number>): void
  getCalculation(): CalculationState
  setCalculation(patch: Partial<CalculationState>): void
  /** Stops the loading playback and clears the selection, as an accepted result does. */
  resetView(): void
  subscribe(listener: () => void): () => void
}

export interface PlannerCalculations {
  /** The calculation of the active project (the automatic calculation calls it 350 ms after readiness). */
  calculate_plan(): void | Promise<unknown>
  /** Terminates every worker and clears busy, optimisation and axle-search states and results. */
  stop_all(): void
  /** Clears shown optimisation and axle-balancing results (after undo and redo). */
  clear_results(): void
}

export type CalculationsFactory = (host: CalculationHost) => PlannerCalculations
