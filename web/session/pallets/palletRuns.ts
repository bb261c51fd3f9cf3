// The pallet planner's calculation, run in its own worker on the store's side of the page. An answer counts
// only while it belongs to the latest calculation, the workspace epoch is the one it started in and the
// active project's JSON text is still the text it was started from; anything else is dropped unseen. A
// change of the project discards the calculation and its result, as a change of the dialog's inputs does.

import type { LanguageCode, Project } from '../../engine/core/model'
import { pallet_row_valid } from '../../engine/core/pallet'
import type { PalletBuildOptions, PalletBuildResult } from '../../engine/solvers/palletBuild'
import { PALLET_VALIDATION_FAILED } from '../../engine/solvers/palletTexts'
import type { RunWorker } from '../workers/runWorker'
import { create_pallets_worker, start_pallet_build, type PalletBuildRun } from '../workers/palletsClient'

export interface PalletRunState {
  running: boolean
  result: PalletBuildResult | null
  /** A source text: the builder's message, a refused result or the general failure. */
  error: string
}

export const IDLE_PALLET_RUN: PalletRunState = Object.freeze({ running: false, result: null, error: '' })

export interface PalletRunHost {
  activeProject(): Project
  workspaceEpoch(): number
  /** The interface language the new pallet rows are named in. */
  language(): LanguageCode
  state(): PalletRunState
  publish(state: PalletRunState): void
}

export type CheckedResult = { result: PalletBuildResult } | { problem: string }

/** A result counts only for the project text the calculation was started with and with valid pallet rows. */
export function checked_result(result: PalletBuildResult, keptProject: string): CheckedResult {
  if (result.sourceProject !== keptProject || !result.pallets.every((r) => pallet_row_valid(r))) return { problem: PALLET_VALIDATION_FAILED }
  return { result }
}

export function create_pallet_runs(host: PalletRunHost, createWorker: () => RunWorker = create_pallets_worker) {
  let run: PalletBuildRun | null = null
  let generation = 0
  // The project text of the running calculation or of the shown result.
  let kept: string | null = null

  const set = (patch: Partial<PalletRunState>) => host.publish({ ...host.state(), ...patch })

  /** "Stop calculation": the worker ends and its answer is never read; a shown result stays. */
  function stop(): void {
    run?.stop()
    run = null
    generation++
    if (host.state().running) set({ running: false })
  }

  /** Any change of the inputs, and closing the dialog: the calculation, its result and its error go. */
  function discard(): void {
    stop()
    kept = null
    const s = host.state()
    if (s.result !== null || s.error !== '') set({ result: null, error: '' })
  }

  /** "Calculate pallets" for the active project. */
  function calculate(options: PalletBuildOptions): void {
    discard()
    const project = host.activeProject()
    const text = JSON.stringify(project)
    const epoch = host.workspaceEpoch()
    const mine = generation
    kept = text
    set({ running: true })
    let answered = false
    const handle = start_pallet_build(
      { project, options, language: host.language() },
      (reply) => {
        answered = true
        if (generation !== mine) return
        run = null
        // Computed for data that is no longer there: the calculation ends without a word.
        if (host.workspaceEpoch() !== epoch || JSON.stringify(host.activeProject()) !== text) return set({ running: false })
        if ('error' in reply) return set({ running: false, error: reply.error })
        const checked = checked_result(reply.result, text)
        set('problem' in checked ? { running: false, error: checked.problem } : { running: false, result: checked.result })
      },
      createWorker,
    )
    // A worker that cannot be created answers at once; there is nothing left to stop then.
    if (!answered) run = handle
  }

  /** Called after every change of the active project: what was computed for another text is discarded. */
  function project_changed(): void {
    if (kept !== null && JSON.stringify(host.activeProject()) !== kept) discard()
  }

  return { calculate, stop, discard, project_changed }
}
