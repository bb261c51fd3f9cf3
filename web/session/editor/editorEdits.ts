// The hand-made changes of a plan: pins, the manual build, the 3D editor and the position dialog. Each checks
// that the plan it was prepared on is still the present before it commits, and every refusal leaves workspace
// and undo stack unchanged.

import { plan_fingerprint, plan_is_current } from '../../engine/core/fingerprint'
import { start_manual_build } from '../../engine/core/manualBuild'
import { fill } from '../../engine/core/messages'
import type { Plan, Project } from '../../engine/core/model'
import { move_placement, type PlacementValues } from '../../engine/core/move'
import { format_rfc3339_utc } from '../../engine/core/rfc3339'
import { validate_project } from '../../engine/core/validate'
import * as R from '../../engine/workspace/changeReasons'
import { refused_while_saving } from '../recovery/recoveryController'
import { present, type ChangeHost } from '../shared/changeHost'
import { undo_entry } from '../shared/undoStack'
import * as T from './editorTexts'
import { toggle_pin_list } from './pins'

/** What the editor's changes need of the store beside the change pipeline. */
export interface EditorHost extends ChangeHost {
  /** A manual build ends every run; an editor change clears what a search showed. */
  stop_runs(): void
  clear_results(): void
  /** An optimisation is running: the editor does not open over it. */
  optimising(): boolean
  stop_playback(): void
  show_all_steps(): void
  /** Selects a placed unit, or nothing. */
  select_unit(unitId: string | null): void
  selected_unit(): string | null
  /** Index of the container the plan view shows. */
  shown_container(): number
  /** Opens the 3D editor (in "add" mode when `build`) in the 3D view, every step shown and `unitId` selected. */
  show_editor(build: boolean, unitId: string | null): void
  /** Wall clock in milliseconds, for `updatedAt`. */
  now(): number
}

function messageOf(error: unknown): string {
  return error instanceof Error && error.message !== '' ? error.message : ''
}

/** Pins a placed unit of the current plan with everything it rests on, or unpins it alone. */
export async function toggle_pin(host: EditorHost, unitId: string): Promise<boolean> {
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
export async function begin_manual_build(host: EditorHost): Promise<boolean> {
  if (refused_while_saving(host)) return false
  const now = present(host)
  if (!now) return false
  const next: Project = { ...now.project, fixedPlacements: [], updatedAt: format_rfc3339_utc(host.now()) }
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
  host.stop_runs()
  host.show_editor(true, null)
  host.notify(T.MANUAL_BUILD_STARTED)
  return true
}

/** Opens the 3D editor on the current plan, or starts a manual build when there is none. */
export async function open_editor(host: EditorHost): Promise<boolean> {
  if (host.optimising()) return false
  const now = present(host)
  if (!now) return false
  if (!plan_is_current(now.project, now.plan)) return begin_manual_build(host)
  const plan = now.plan
  const selected = host.selected_unit()
  const shown = host.shown_container()
  const unit = plan.placements.find((p) => p.unitId === selected) ?? plan.placements.find((p) => p.container === shown)
  host.stop_playback()
  host.show_editor(plan.placements.length === 0, unit?.unitId ?? null)
  return true
}

/** The editor's commit: refused when the stored plan is no longer the one the editor was opened on. */
export async function apply_editor_change(
  host: EditorHost,
  openedOn: Plan,
  edited: Plan,
  select: string | null,
  reason: string = R.REASON_EDITOR_MOVE,
): Promise<boolean> {
  const now = present(host)
  if (!now || now.plan !== openedOn || plan_fingerprint(now.project) !== edited.fingerprint) {
    host.notify(T.EDITOR_PLAN_CHANGED)
    return false
  }
  if (!(await host.commit_change(now.project, edited, reason))) return false
  host.push_undo(undo_entry(now.project, now.plan))
  host.select_unit(select)
  host.show_all_steps()
  host.clear_results()
  host.notify(reason === R.REASON_EDITOR_MOVE ? T.POSITION_SAVED : T.MANUAL_LOAD_SAVED)
  return true
}

/** The position dialog's outcome: saved, or the message the dialog shows (null when the commit said it). */
export type PositionOutcome = { ok: true } | { ok: false; error: string | null }

/** Moves one placed unit of the current plan to the typed position and orientation (centimetres). */
export async function apply_position(host: EditorHost, unitId: string, values: PlacementValues): Promise<PositionOutcome> {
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

/** The editor's changes over the store's port. */
export function create_editor(host: EditorHost) {
  return {
    toggle_pin: (unitId: string) => toggle_pin(host, unitId),
    begin_manual_build: () => begin_manual_build(host),
    open_editor: () => open_editor(host),
    apply_editor_change: (openedOn: Plan, edited: Plan, select: string | null, reason?: string) => apply_editor_change(host, openedOn, edited, select, reason),
    apply_position: (unitId: string, values: PlacementValues) => apply_position(host, unitId, values),
  }
}
