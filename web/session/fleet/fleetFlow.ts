// The store's side of fleet selection: opening the dialog on a snapshot of the present, closing it when the
// present changes, and applying a chosen fleet with its plan as one undoable change.

import { plan_fingerprint, plan_is_current } from '../../engine/core/fingerprint'
import type { FleetOptions, Plan, Project } from '../../engine/core/model'
import { merge_fleet_rates } from '../../engine/core/records'
import { fleet_options_valid } from '../../engine/core/recordSchemas'
import { format_rfc3339_utc } from '../../engine/core/rfc3339'
import { validate_project } from '../../engine/core/validate'
import { verify_plan } from '../../engine/core/verify'
import { check_fleet_options, container_rate_keys, type FleetCandidate, type FleetSearchResult } from '../../engine/solvers/fleetOptions'
import { REASON_FLEET_APPLIED } from '../../engine/workspace/changeReasons'
import { msg } from '../../engine/i18n/messages'
import { refused_while_saving, WAIT_FOR_SAVING } from '../recovery/recoveryController'
import type { ChangeHost } from '../shared/changeHost'
import { snapshot_matches, take_search_snapshot, type SearchSnapshot } from '../shared/searchSnapshot'
import { DATA_CHANGED, FIRST_ADD_CARGO } from '../shared/texts'
import { undo_entry } from '../shared/undoStack'

export const FLEET_APPLIED = msg('Транспорт и раскладка применены. Предыдущий план сохранён в истории.')

export type FleetSearchSnapshot = SearchSnapshot
export type { FleetCandidate, FleetSearchResult }

/** The fleet search's own check of options against a project: the normalised options, or a thrown message. */
export type FleetOptionsCheck = (project: Project, options: FleetOptions) => FleetOptions

export interface FleetPresent {
  project: Project
  plan: Plan | undefined
  version: string | undefined
  epoch: number
}

/** The new project for a chosen candidate, or nothing when anything about it no longer fits the present. */
export function accept_fleet_candidate(
  snapshot: FleetSearchSnapshot | null,
  present: FleetPresent,
  candidate: FleetCandidate,
  result: FleetSearchResult,
  checkOptions: FleetOptionsCheck,
): Project | null {
  const { project, plan } = present
  if (
    !snapshot ||
    snapshot.epoch !== present.epoch ||
    snapshot.projectId !== project.id ||
    snapshot.fingerprint !== plan_fingerprint(project) ||
    snapshot.plan !== plan ||
    snapshot.version !== present.version
  ) {
    return null
  }
  if (result.fingerprint !== snapshot.fingerprint || !result.candidates.includes(candidate) || candidate.project.id !== project.id) return null
  if (!fleet_options_valid(result.options)) return null
  try {
    checkOptions(project, result.options)
  } catch {
    return null
  }
  if (candidate.vehicleCount > result.options.maxVehicles) return null
  if (candidate.current && plan_is_current(project, plan)) return null
  const next: Project = { ...project, equipment: candidate.project.equipment }
  if (candidate.project.containers !== undefined) next.containers = candidate.project.containers
  else delete next.containers
  const fingerprint = plan_fingerprint(next)
  if (fingerprint !== plan_fingerprint(candidate.project) || fingerprint !== candidate.plan.fingerprint) return null
  if (candidate.unplaced !== 0 || candidate.plan.unplaced.length !== 0 || candidate.placed !== candidate.plan.placements.length) return null
  if (candidate.vehicleCount !== next.equipment.count) return null
  if (validate_project(next).length > 0 || !verify_plan(next, candidate.plan)) return null
  return next
}

/** What the fleet selection needs of the store beside the change pipeline. */
export interface FleetHost extends ChangeHost {
  /** A run holds the worker slot: the search does not open. */
  runs_busy(): boolean
  /** Ends every run and clears what the runs show. */
  stop_runs(): void
  stop_playback(): void
  /** Opens or closes the fleet selection dialog, and whether it is open: the one dialog register says, so a
   * dialog closed from elsewhere (an accepted proposal, a new project) is closed for the flow too. */
  open_fleet_dialog(): void
  close_fleet_dialog(): void
  fleet_dialog_open(): boolean
  /** An applied fleet is shown from its first container, every step, no unit selected. */
  show_applied_fleet(): void
  /** Wall clock in milliseconds, for `updatedAt`. */
  now(): number
}

/** The fleet dialog's life on the store's side. */
export class FleetFlow {
  private snapshot: FleetSearchSnapshot | null = null
  // A chosen fleet is being committed: a second apply is refused and the dialog is not closed meanwhile.
  private committing = false

  constructor(
    private readonly host: FleetHost,
    private readonly checkOptions: FleetOptionsCheck = check_fleet_options,
  ) {}

  /** A chosen fleet is being committed. */
  applying(): boolean {
    return this.committing
  }

  /** The transport-selection button. */
  open_fleet_search(): boolean {
    const { host } = this
    const project = host.activeProject()
    if (!host.can_edit() || host.runs_busy() || !project) return false
    if (project.cargo.length === 0) {
      host.notify(FIRST_ADD_CARGO)
      return false
    }
    const messages = validate_project(project)
    if (messages.length > 0) {
      host.notify(messages[0]!)
      return false
    }
    try {
      this.take_fleet_snapshot(project)
    } catch (error) {
      host.notify(error instanceof Error ? error.message : DATA_CHANGED)
      return false
    }
    host.stop_runs()
    host.stop_playback()
    host.open_fleet_dialog()
    return true
  }

  /** The dialog's `onSearchStart`: a fresh snapshot of the project it shows; throws a source text. */
  take_fleet_snapshot(shown: Project): FleetSearchSnapshot {
    const { host } = this
    if (!host.can_edit()) throw new Error(WAIT_FOR_SAVING)
    if (host.activeProject() !== shown) throw new Error(DATA_CHANGED)
    const snapshot = take_search_snapshot(host)
    if (!snapshot) throw new Error(DATA_CHANGED)
    this.snapshot = snapshot
    return snapshot
  }

  /** Called after every adopted change: a dialog whose snapshot no longer matches closes. */
  check_fleet_dialog(): void {
    if (!this.host.fleet_dialog_open() || this.committing) return
    if (snapshot_matches(this.host, this.snapshot)) return
    this.close_fleet_search()
    this.host.notify(DATA_CHANGED)
  }

  close_fleet_search(): void {
    this.snapshot = null
    this.host.close_fleet_dialog()
  }

  /** The dialog's `onApply`. */
  async apply_fleet(candidate: FleetCandidate, result: FleetSearchResult): Promise<boolean> {
    const { host } = this
    const project = host.activeProject()
    if (this.committing || !project) return false
    if (refused_while_saving(host)) return false
    const workspace = host.workspace()
    const plan = workspace.plans[project.id]
    const present = { project, plan, version: take_search_snapshot(host)?.version, epoch: host.workspaceEpoch() }
    const next = accept_fleet_candidate(this.snapshot, present, candidate, result, this.checkOptions)
    if (!next) {
      this.close_fleet_search()
      host.notify(DATA_CHANGED)
      return false
    }
    this.committing = true
    try {
      const excluded = [...result.options.presetIds, ...container_rate_keys(project)]
      next.fleetComparison = merge_fleet_rates(project.fleetComparison, result.options, excluded)
      next.updatedAt = format_rfc3339_utc(host.now())
      if (!(await host.commit_change(next, candidate.plan, REASON_FLEET_APPLIED))) return false
      host.stop_runs()
      host.push_undo(undo_entry(project, plan))
      host.show_applied_fleet()
      this.close_fleet_search()
      host.notify(FLEET_APPLIED)
      return true
    } finally {
      this.committing = false
    }
  }
}
