// The fleet selection dialog's search, run in its own worker under a watchdog on the store's side of the
// page. A message counts only while it belongs to the latest search and the active project still has the
// id and fingerprint of the copy that was searched; a change of the shown project discards the search and
// its result and, unless a fleet is being applied, says the data changed.

import { plan_fingerprint } from '../../engine/core/fingerprint'
import type { FleetOptions, Project } from '../../engine/core/model'
import { check_fleet_options, FleetSearchLimits, type FleetCandidate, type FleetSearchResult } from '../../engine/solvers/fleetOptions'
import type { FleetSearchProgress } from '../../engine/solvers/fleetSearch'
import type { RunWorker } from '../workers/runWorker'
import type { Timers } from '../shared/timers'
import { create_fleet_worker, start_fleet_search, type FleetAnswer, type FleetSearchRun } from '../workers/fleetClient'
import { FLEET_RUN } from './fleetRunTexts'

/** The watchdog waits 5 s past the search's own budget, since a started solver run is never cut. */
export const FLEET_WATCHDOG_MS = FleetSearchLimits.maxTimeMs + 5000

export interface FleetSearchState {
  phase: 'idle' | 'searching' | 'results'
  progress: FleetSearchProgress
  result: FleetSearchResult | null
  /** The candidate shown in the preview. */
  chosenId: string | null
  /** A source text: how the last search ended, or that the data changed. */
  message: string | null
}

const START_PROGRESS: FleetSearchProgress = Object.freeze({ attempts: 0, total: FleetSearchLimits.maxAttempts })

export const IDLE_FLEET_SEARCH: FleetSearchState = Object.freeze({ phase: 'idle', progress: START_PROGRESS, result: null, chosenId: null, message: null })

export interface FleetSearchHost {
  activeProject(): Project
  state(): FleetSearchState
  publish(state: FleetSearchState): void
  timers: Timers
  /** The shell's snapshot before each worker start; throws a source text when the search may not start. */
  take_snapshot(shown: Project): void
  /** A chosen fleet is being committed: a change of the project is then its own doing. */
  applying(): boolean
}

/** A candidate that places everything within the limit and, for cost, at a known cost. */
export function qualifies(candidate: FleetCandidate, options: FleetOptions): boolean {
  return candidate.unplaced === 0 && candidate.vehicleCount <= options.maxVehicles && (options.objective !== 'cost' || candidate.transportCost !== null)
}

/** The candidate chosen when a result arrives: the first qualifying one in the worker's order, else the first. */
export function preselected(result: FleetSearchResult): FleetCandidate | undefined {
  return result.candidates.find((c) => qualifies(c, result.options)) ?? result.candidates[0]
}

export function create_fleet_search(host: FleetSearchHost, createWorker: () => RunWorker = create_fleet_worker) {
  let run: { search: FleetSearchRun; watchdog: unknown } | null = null
  let generation = 0
  let shown: { id: string; fingerprint: string } | null = null

  const set = (patch: Partial<FleetSearchState>) => host.publish({ ...host.state(), ...patch })

  function endSearch(): void {
    const current = run
    run = null
    generation++
    if (!current) return
    current.search.stop()
    host.timers.clearTimeout(current.watchdog)
  }

  const finish = (message: string) => set({ phase: 'idle', message })

  /** The dialog opened on the active project: nothing of an earlier dialog is shown. */
  function open(): void {
    endSearch()
    const project = host.activeProject()
    shown = { id: project.id, fingerprint: plan_fingerprint(project) }
    host.publish(IDLE_FLEET_SEARCH)
  }

  /** The dialog closed: its worker stops and nothing is kept. */
  function close(): void {
    endSearch()
    shown = null
    if (host.state() !== IDLE_FLEET_SEARCH) host.publish(IDLE_FLEET_SEARCH)
  }

  /** Every change of an option: the running search, the result, the choice and the message go. */
  function discard(): void {
    endSearch()
    const s = host.state()
    if (s.phase !== 'idle' || s.result !== null || s.chosenId !== null || s.message !== null) set({ phase: 'idle', result: null, chosenId: null, message: null })
  }

  /** "Compare transport" with the dialog's options. */
  function search(requested: FleetOptions): void {
    const project = host.activeProject()
    let options: FleetOptions
    try {
      options = check_fleet_options(project, requested)
    } catch (error) {
      set({ message: error instanceof Error && error.message !== '' ? error.message : FLEET_RUN.checkSettings })
      return
    }
    discard()
    set({ progress: START_PROGRESS })
    const copy = structuredClone(project)
    const fingerprint = plan_fingerprint(copy)
    const mine = ++generation
    const live = () => {
      const present = host.activeProject()
      return generation === mine && present.id === copy.id && plan_fingerprint(present) === fingerprint
    }
    const answer = (a: FleetAnswer) => {
      if (!live()) return
      endSearch()
      if ('error' in a) return finish(a.error)
      if ('failed' in a || a.result.fingerprint !== fingerprint || !Array.isArray(a.result.candidates)) return finish(FLEET_RUN.incomplete)
      set({ phase: 'results', result: a.result, chosenId: preselected(a.result)?.id ?? null })
    }
    try {
      host.take_snapshot(project)
      const started = start_fleet_search({ project: copy, options }, { onProgress: (progress) => live() && set({ progress }), onAnswer: answer }, createWorker)
      const watchdog = host.timers.setTimeout(() => {
        if (!live()) return
        endSearch()
        finish(FLEET_RUN.timeout)
      }, FLEET_WATCHDOG_MS)
      run = { search: started, watchdog }
      set({ phase: 'searching' })
    } catch {
      generation++
      finish(FLEET_RUN.startFailed)
    }
  }

  /** "Stop search". */
  function stop(): void {
    endSearch()
    finish(FLEET_RUN.cancelled)
  }

  function choose(candidateId: string): void {
    if (host.state().result?.candidates.some((c) => c.id === candidateId)) set({ chosenId: candidateId })
  }

  /** Called after every change of the active project while the dialog is open. */
  function project_changed(): void {
    if (shown === null) return
    const project = host.activeProject()
    const fingerprint = plan_fingerprint(project)
    if (shown.id === project.id && shown.fingerprint === fingerprint) return
    shown = { id: project.id, fingerprint }
    endSearch()
    set(host.applying() ? { result: null, chosenId: null } : { phase: 'idle', result: null, chosenId: null, message: FLEET_RUN.dataChanged })
  }

  return { open, close, discard, search, stop, choose, project_changed }
}
