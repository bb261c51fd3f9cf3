// Hand-made changes committed beside the runs: pallets, the two checks-tab panels,
// pins, the manual build, the 3D editor and the position dialog. Each checks that the data it was prepared
// on is still the present before it commits, and every refusal leaves workspace and undo stack unchanged.

import { plan_fingerprint, plan_is_current } from '../../engine/core/fingerprint'
import { identifier_messages, type ExternalIdentifierBindings } from '../../engine/core/identifiers'
import { start_manual_build } from '../../engine/core/manualBuild'
import { fill } from '../../engine/core/messages'
import type { CargoRow, Plan, Project } from '../../engine/core/model'
import { move_placement, type PlacementValues } from '../../engine/core/move'
import { format_rfc3339_utc } from '../../engine/core/rfc3339'
import { securing_messages, type SecuringCases } from '../../engine/core/securingRecord'
import { validate_project } from '../../engine/core/validate'
import { verify_plan } from '../../engine/core/verify'
import * as R from '../../engine/workspace/changeReasons'
import type { CalculationHost } from './host'
import { panel_state_key, same_unit_set, toggle_pin_list } from './editRules'
import { undo_entry, type CalculationRuns } from './runs'
import * as T from './texts'
import { refused_while_saving } from '../recovery/recoveryController'

export interface EditContext {
  host: CalculationHost
  runs: CalculationRuns
  /** Wall clock in milliseconds, for `updatedAt`. */
  now: () => number
}

function present(host: CalculationHost): { project: Project; plan: Plan | undefined } | null {
  const project = host.activeProject()
  return project ? { project, plan: host.workspace().plans[project.id] } : null
}

function messageOf(error: unknown): string {
  return error instanceof Error && error.message !== '' ? error.message : ''
}

/** The pallet planner's result, accepted only for the project text it started from and the same units. */
export async function apply_pallets(ctx: EditContext, cargo: CargoRow[], sourceProject: string): Promise<boolean> {
  const { host } = ctx
  const now = present(host)
  if (!now || !host.can_edit() || JSON.stringify(now.project) !== sourceProject) {
    host.notify(T.PALLET_PROJECT_CHANGED)
    return false
  }
  if (!same_unit_set(now.project.cargo, cargo)) {
    host.notify(T.PALLET_UNITS_CHANGED)
    return false
  }
  const messages = validate_project({ ...now.project, cargo })
  if (messages.length > 0) {
    host.notify(messages[0]!)
    return false
  }
  if (!(await host.edit_project({ cargo }))) return false
  host.notify(T.PALLETS_SAVED)
  return true
}

/** What a checks-tab panel captured when its dialog opened. */
export interface PanelCapture {
  expectedKey: string
  projectId: string
  epoch: number
}

type PanelRecord = { kind: 'securing'; record: SecuringCases } | { kind: 'unitIdentifiers'; record: ExternalIdentifierBindings }

async function savePanelRecord(ctx: EditContext, change: PanelRecord, capture: PanelCapture): Promise<boolean> {
  const { host } = ctx
  const now = present(host)
  if (!host.can_edit() || host.workspaceEpoch() !== capture.epoch || !now || now.project.id !== capture.projectId) return false
  if (panel_state_key(now.project, now.plan) !== capture.expectedKey) return false
  const issues = change.kind === 'securing' ? securing_messages(change.record) : identifier_messages(change.record)
  if (issues.length > 0) return false
  const next: Project = { ...now.project, [change.kind]: change.record, updatedAt: format_rfc3339_utc(ctx.now()) }
  const plan = now.plan !== undefined && verify_plan(next, now.plan) ? now.plan : undefined
  const reason = change.kind === 'securing' ? R.REASON_SECURING_CASES : R.REASON_UNIT_CODES
  if (!(await host.commit_change(next, plan, reason))) return false
  host.push_undo(undo_entry(now.project, now.plan))
  host.notify(change.kind === 'securing' ? T.SECURING_SAVED : T.UNIT_CODES_SAVED)
  return true
}

export function save_securing_cases(ctx: EditContext, record: SecuringCases, capture: PanelCapture): Promise<boolean> {
  return savePanelRecord(ctx, { kind: 'securing', record }, capture)
}

export function save_unit_identifiers(ctx: EditContext, record: ExternalIdentifierBindings, capture: PanelCapture): Promise<boolean> {
  return savePanelRecord(ctx, { kind: 'unitIdentifiers', record }, capture)
}

/** Pins a placed unit of the current plan with everything it rests on, or unpins it alone. */
export async function toggle_pin(ctx: EditContext, unitId: string): Promise<boolean> {
  const { host } = ctx
  const now = present(host)
  if (!now || !plan_is_current(now.project, now.plan)) return false
  const change = toggle_pin_list(now.project, now.plan, unitId)
  if (!change) return false
  const next: Project = { ...now.project, fixedPlacements: change.fixedPlacements }
  if (validate_project(next).length > 0) {
    host.notify(T.BASE_UNPIN_REFUSED)
    return false
  }
  const plan: Plan = { ...now.plan, fingerprint: plan_fingerprint(next) }
  if (!(await host.commit_change(next, plan, change.pinned ? R.REASON_PINNED : R.REASON_UNPINNED))) return false
  host.push_undo(undo_entry(now.project, now.plan))
  host.notify(change.pinned ? fill(T.PIN_ADDED, change.fixedPlacements.length) : T.PIN_REMOVED)
  return true
}

/** Clears every pin and container and opens the editor in "add" mode on the empty plan. */
export async function begin_manual_build(ctx: EditContext): Promise<boolean> {
  const { host, runs } = ctx
  if (refused_while_saving(host)) return false
  const now = present(host)
  if (!now) return false
  const next: Project = { ...now.project, fixedPlacements: [], updatedAt: format_rfc3339_utc(ctx.now()) }
  let plan: Plan
  try {
    plan = start_manual_build(next)
  } catch (error) {
    host.notify(messageOf(error) || T.MANUAL_BUILD_FAILED)
    return false
  }
  if (!(await host.commit_change(next, plan, R.REASON_MANUAL_BUILD))) {
    host.notify(T.MANUAL_BUILD_FAILED)
    return false
  }
  host.push_undo(undo_entry(now.project, now.plan))
  runs.stop_runs()
  host.open_editor(true)
  host.show_all_steps()
  host.select_unit(null)
  host.notify(T.MANUAL_BUILD_STARTED)
  return true
}

/** Opens the 3D editor on the current plan, or starts a manual build when there is none. */
export async function open_editor(ctx: EditContext): Promise<boolean> {
  const { host, runs } = ctx
  if (runs.state.optimising) return false
  const now = present(host)
  if (!now) return false
  if (!plan_is_current(now.project, now.plan)) return begin_manual_build(ctx)
  const plan = now.plan
  const selected = host.selected_unit()
  const shown = host.shown_container()
  const unit = plan.placements.find((p) => p.unitId === selected) ?? plan.placements.find((p) => p.container === shown)
  host.stop_playback()
  host.open_editor(plan.placements.length === 0)
  host.show_all_steps()
  host.select_unit(unit?.unitId ?? null)
  return true
}

/** The editor's commit: refused when the stored plan is no longer the one the editor was opened on. */
export async function apply_editor_change(
  ctx: EditContext,
  openedOn: Plan,
  edited: Plan,
  select: string | null,
  reason: string = R.REASON_EDITOR_MOVE,
): Promise<boolean> {
  const { host, runs } = ctx
  const now = present(host)
  if (!now || now.plan !== openedOn || plan_fingerprint(now.project) !== edited.fingerprint) {
    host.notify(T.EDITOR_PLAN_CHANGED)
    return false
  }
  if (!(await host.commit_change(now.project, edited, reason))) return false
  host.push_undo(undo_entry(now.project, now.plan))
  host.select_unit(select)
  host.show_all_steps()
  runs.clear_results()
  host.notify(reason === R.REASON_EDITOR_MOVE ? T.POSITION_SAVED : T.MANUAL_LOAD_SAVED)
  return true
}

/** The position dialog's outcome: saved, or the message the dialog shows (null when the commit said it). */
export type PositionOutcome = { ok: true } | { ok: false; error: string | null }

/** Moves one placed unit of the current plan to the typed position and orientation (centimetres). */
export async function apply_position(ctx: EditContext, unitId: string, values: PlacementValues): Promise<PositionOutcome> {
  const { host } = ctx
  const now = present(host)
  if (!now || now.plan === undefined) return { ok: false, error: T.INVALID_POSITION }
  let moved: Plan
  try {
    moved = move_placement(now.project, now.plan, unitId, values)
  } catch (error) {
    return { ok: false, error: messageOf(error) || T.INVALID_POSITION }
  }
  if (!(await host.commit_change(now.project, moved, R.REASON_POSITION_DIALOG))) return { ok: false, error: null }
  host.push_undo(undo_entry(now.project, now.plan))
  host.show_all_steps()
  host.notify(T.POSITION_SAVED)
  return { ok: true }
}
