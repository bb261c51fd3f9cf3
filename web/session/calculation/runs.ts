// Calculation, optimisation and axle-balancing runs in the root's one worker slot, and the acceptance of
// their results. A reply counts only while its worker still holds the slot and the workspace epoch is the
// one it started in; a result is then committed only if the data it was computed for is still there.

import { fill } from '../../engine/core/messages'
import { plan_fingerprint, plan_is_current } from '../../engine/core/fingerprint'
import type { Plan, Project } from '../../engine/core/model'
import { validate_project } from '../../engine/core/validate'
import type { AxleCandidate } from '../../engine/solvers/axleBalance'
import type { OptimizationCandidate } from '../../engine/solvers/optimizer'
import { parse_packing_reply, type PackingReply } from '../workers/packingProtocol'
import { improvement_reason, REASON_AXLE_BALANCING, REASON_RECALCULATED } from '../../engine/workspace/changeReasons'
import { history_version, snapshot_matches, take_search_snapshot, type SearchSnapshot } from '../shared/searchSnapshot'
import { undo_entry } from '../shared/undoStack'
import type { RunWorker } from '../workers/runWorker'
import { IDLE_RUN_STATE, type CalculationHost, type RunState } from './host'
import { read_axle_optimization, read_optimization } from './searchReplies'
import * as T from './texts'
import { WorkerSlot } from './workerSlot'

/** Placements compared as stored: a recalculation giving the same layout is no step to undo. */
export function same_placements(a: Plan, b: Plan): boolean {
  return JSON.stringify(a.placements) === JSON.stringify(b.placements)
}

type SearchKind = 'optimize' | 'optimize-axles'

/** How many commits in a row a finished calculation waits for before its own commit is refused. */
const MAX_COMMIT_WAITS = 20

export class CalculationRuns {
  private readonly slot: WorkerSlot
  private current: RunState = IDLE_RUN_STATE

  constructor(
    private readonly host: CalculationHost,
    createWorker: () => RunWorker,
  ) {
    this.slot = new WorkerSlot(createWorker)
  }

  get state(): RunState {
    return this.current
  }

  private set(patch: Partial<RunState>): void {
    this.current = { ...this.current, ...patch }
    this.host.publish_run_state(this.current)
  }

  private clearBusy(): void {
    this.set({ busy: false, calculating: false, optimising: false, axleSearching: false })
  }

  /** Terminates the slot and clears every busy state, shown result and search snapshot. */
  stop_runs(): void {
    this.slot.terminate()
    this.set(IDLE_RUN_STATE)
  }

  /** The calculate button while busy: stops the run, leaves shown results, says nothing. */
  cancel_run(): void {
    this.slot.terminate()
    this.clearBusy()
  }

  /** "Stop search" of a running optimisation or axle search. */
  stop_search(): void {
    if (!this.current.optimising && !this.current.axleSearching) return
    this.slot.terminate()
    this.clearBusy()
    this.host.notify(T.SEARCH_STOPPED)
  }

  /** Every project edit, undo, redo, project switch and workspace restore drops what a search showed. */
  clear_results(): void {
    if (this.current.optimisation !== null || this.current.axleBalance !== null) this.set({ optimisation: null, axleBalance: null })
  }

  /** Starts a worker in the slot with a handler that sees only replies of this worker in this epoch. */
  private startWorker(onReply: (reply: PackingReply) => void, onFailure: () => void): RunWorker | null {
    let worker: RunWorker
    try {
      worker = this.slot.start()
    } catch {
      return null
    }
    const epoch = this.host.workspaceEpoch()
    const live = () => this.host.workspaceEpoch() === epoch && this.slot.holds(worker)
    worker.onmessage = (event) => {
      if (!live()) {
        worker.terminate()
        return
      }
      let reply: PackingReply
      try {
        reply = parse_packing_reply(event.data)
      } catch {
        this.slot.release(worker)
        this.clearBusy()
        onFailure()
        return
      }
      if ('progress' in reply) {
        this.set({ attempts: reply.progress })
        return
      }
      this.slot.release(worker)
      this.clearBusy()
      onReply(reply)
    }
    worker.onerror = () => {
      if (!live()) return
      this.slot.release(worker)
      this.clearBusy()
      onFailure()
    }
    return worker
  }

  calculate_plan(project: Project): void {
    const host = this.host
    if (!host.can_edit()) return
    if (project.cargo.length === 0) return host.notify(T.FIRST_ADD_CARGO)
    const messages = validate_project(project)
    if (messages.length > 0) return host.notify(messages[0]!)
    const version = history_version(host.workspace(), project.id)
    const failed = () => host.notify(T.CALCULATION_FAILED)
    const worker = this.startWorker((reply) => {
      if ('error' in reply) return host.notify(reply.error)
      if (!('result' in reply)) return failed()
      // The reply was read in this task; the checks and the commit run in the next one, so that a large plan
      // never holds the page for both.
      setTimeout(() => void this.acceptCalculation(reply.result, project.id, version), 0)
    }, failed)
    if (!worker) {
      this.clearBusy()
      return failed()
    }
    this.set({ busy: true, calculating: true, optimising: false, axleSearching: false, attempts: 0 })
    host.stop_playback()
    worker.postMessage(project)
  }

  private async acceptCalculation(result: Plan, projectId: string, version: string | undefined): Promise<void> {
    const host = this.host
    const epoch = host.workspaceEpoch()
    // An autosave still being written would refuse the commit, and the result would be lost although
    // nobody changed anything: the result waits for it instead, and is checked afresh afterwards.
    for (let waits = 0; !host.can_edit() && waits < MAX_COMMIT_WAITS; waits++) await host.commits_settled()
    if (host.workspaceEpoch() !== epoch) return
    const workspace = host.workspace()
    const stored = workspace.projects.find((p) => p.id === projectId)
    // Computed for data that is gone: dropped without a word, the edit that changed it said enough.
    if (!stored || plan_fingerprint(stored) !== result.fingerprint || history_version(workspace, projectId) !== version) return
    const previous = workspace.plans[projectId]
    if (!(await host.commit_change(stored, result, REASON_RECALCULATED))) return
    host.usage_event('plan_calculated')
    if (previous !== undefined && !same_placements(previous, result)) host.push_undo(undo_entry(stored, previous))
    host.show_calculated_plan(stored)
    const placed = result.placements.length
    if (result.unplaced.length > 0) host.notify(fill(T.PLACED_SOME, placed, placed + result.unplaced.length))
    else host.notify(fill(T.PLACED_ALL, placed))
  }

  /** The active project with its current plan, when a search may start. */
  private searchable(): { project: Project; plan: Plan } | null {
    if (!this.host.can_edit() || this.current.busy) return null
    const project = this.host.activeProject()
    if (!project) return null
    const plan = this.host.workspace().plans[project.id]
    return plan_is_current(project, plan) ? { project, plan } : null
  }

  private startSearch(kind: SearchKind, show: (reply: PackingReply, snapshot: SearchSnapshot) => void): void {
    const host = this.host
    const target = this.searchable()
    const snapshot = take_search_snapshot(host)
    if (!target || !snapshot) return
    const interrupted = () => host.notify(T.SEARCH_INTERRUPTED)
    const worker = this.startWorker((reply) => {
      if ('error' in reply) return host.notify(reply.error)
      show(reply, snapshot)
    }, interrupted)
    if (!worker) {
      this.clearBusy()
      return interrupted()
    }
    const searching = kind === 'optimize' ? { optimising: true, axleSearching: false } : { optimising: false, axleSearching: true }
    this.set({ busy: true, calculating: false, attempts: 0, ...searching, ...(kind === 'optimize-axles' ? { axleBalance: null } : {}) })
    host.stop_playback()
    worker.postMessage({ operation: kind, project: target.project, current: target.plan })
  }

  /** A result is shown only for the very present it was computed for. */
  private stillPresent(snapshot: SearchSnapshot, fingerprint: string): boolean {
    return fingerprint === snapshot.fingerprint && snapshot_matches(this.host, snapshot)
  }

  optimise_layout(): void {
    this.startSearch('optimize', (reply, snapshot) => {
      const optimization = 'optimization' in reply ? read_optimization(reply.optimization) : null
      if (!optimization) return this.host.notify(T.SEARCH_INTERRUPTED)
      if (this.stillPresent(snapshot, optimization.fingerprint)) this.set({ optimisation: { reply: optimization, snapshot } })
    })
  }

  balance_axle_loads(): void {
    this.startSearch('optimize-axles', (reply, snapshot) => {
      const balance = 'axleOptimization' in reply ? read_axle_optimization(reply.axleOptimization) : null
      if (!balance) return this.host.notify(T.SEARCH_INTERRUPTED)
      if (this.stillPresent(snapshot, balance.fingerprint)) this.set({ axleBalance: { reply: balance, snapshot } })
    })
  }

  private refuseChanged(): false {
    this.set({ optimisation: null, axleBalance: null })
    this.host.notify(T.DATA_CHANGED)
    return false
  }

  /** Commits a chosen optimisation candidate if the data it was found for is still the present. */
  async accept_improvement(candidate: Pick<OptimizationCandidate, 'id'>): Promise<boolean> {
    const host = this.host
    const shown = this.current.optimisation
    const project = host.activeProject()
    // The plan committed is the one the search produced, never one handed in with the choice.
    const chosen = shown?.reply.candidates.find((c) => c.id === candidate.id)
    if (!shown || !project || !chosen || shown.reply.fingerprint !== plan_fingerprint(project) || !snapshot_matches(host, shown.snapshot)) {
      return this.refuseChanged()
    }
    const before = host.workspace().plans[project.id]
    if (!(await host.commit_change(project, chosen.plan, improvement_reason(chosen.title)))) return false
    host.push_undo(undo_entry(project, before))
    this.clear_results()
    host.show_all_steps()
    host.notify(T.IMPROVEMENT_ACCEPTED)
    return true
  }

  /** Commits the axle-balanced plan if the data it was found for is still the present. */
  async accept_axle_balance(candidate: Pick<AxleCandidate, 'id'>): Promise<boolean> {
    const host = this.host
    const shown = this.current.axleBalance
    const project = host.activeProject()
    const chosen = shown?.reply.candidates.find((c) => c.id === candidate.id)
    if (!shown || !project || !chosen || !snapshot_matches(host, shown.snapshot)) {
      this.set({ axleBalance: null })
      host.notify(T.DATA_CHANGED)
      return false
    }
    const before = host.workspace().plans[project.id]
    if (!(await host.commit_change(project, chosen.plan, REASON_AXLE_BALANCING))) return false
    host.push_undo(undo_entry(project, before))
    this.set({ axleBalance: null })
    host.show_all_steps()
    host.notify(T.AXLE_BALANCE_ACCEPTED)
    return true
  }
}
