// What the 3D editor panel shows and what its keys do, as plain data: the inventory, the chosen row,
// wall distances, the orientation list, nudges, zoom steps and the keyboard map. The panel renders
// these and holds the drafts.

import { orientations_of, type Orientation } from '../../../engine/core/geometry'
import type { CargoRow, Equipment, Placement, Plan, Project } from '../../../engine/core/model'
import { cylinderAxisOf, DEFAULT_ORIENTATION_CODE } from '../../../engine/core/readings'
import type { DraftPatch } from '../../../engine/core/editor'
import { from_display, type UnitSystem } from '../../../engine/core/units'
import { msg, t } from '../../../engine/i18n'

export type EditorMode = 'add' | 'move'

/** Grid steps in the user's length unit: centimetres, or inches in the imperial system. */
export const GRID_STEPS = [1, 5, 10, 25, 50] as const
export const MIN_ZOOM = 0.5
export const MAX_ZOOM = 3
export const ZOOM_STEP = 0.2

export interface InventoryEntry {
  row: CargoRow
  remaining: number
}

/** Each row with the units still to place: its quantity less its placements, never below 0. */
export function editor_inventory(project: Project, plan: Plan): InventoryEntry[] {
  const placed = new Map<string, number>()
  for (const p of plan.placements) placed.set(p.cargoId, (placed.get(p.cargoId) ?? 0) + 1)
  return project.cargo.map((row) => ({ row, remaining: Math.max(0, row.quantity - (placed.get(row.id) ?? 0)) }))
}

/** The row "add" mode places from: the user's pick while it still has units, else the first row that has. */
export function chosen_row(inventory: readonly InventoryEntry[], picked: string | null): string | null {
  const pick = inventory.find((e) => e.row.id === picked)
  if (pick && pick.remaining > 0) return pick.row.id
  return inventory.find((e) => e.remaining > 0)?.row.id ?? null
}

export interface WallDistances {
  back: number
  front: number
  left: number
  right: number
  floor: number
  ceiling: number
}

/** Centimetres from the placement to each boundary of its body; negative when it sticks out. */
export function wall_distances(p: Pick<Placement, 'x' | 'y' | 'z' | 'length' | 'width' | 'height'>, body: Pick<Equipment, 'length' | 'width' | 'height'>): WallDistances {
  return {
    back: p.x,
    front: body.length - p.x - p.length,
    left: p.y,
    right: body.width - p.y - p.width,
    floor: p.z,
    ceiling: body.height - p.z - p.height,
  }
}

function sameOrientation(o: Orientation, p: Pick<Placement, 'length' | 'width' | 'height' | 'cylinderAxis' | 'orientationCode'>): boolean {
  return (
    o.length === p.length &&
    o.width === p.width &&
    o.height === p.height &&
    (o.cylinderAxis ?? 'z') === cylinderAxisOf(p) &&
    (o.orientationCode === undefined || o.orientationCode === (p.orientationCode ?? DEFAULT_ORIENTATION_CODE))
  )
}

/** The index of the draft's orientation in the row's list, or -1. */
export function orientation_index(row: CargoRow, draft: Pick<Placement, 'length' | 'width' | 'height' | 'cylinderAxis' | 'orientationCode'>): number {
  return orientations_of(row).findIndex((o) => sameOrientation(o, draft))
}

/** The patch that gives the draft one orientation of the row's list. */
export function orientation_patch(o: Orientation): DraftPatch {
  const patch: DraftPatch = { length: o.length, width: o.width, height: o.height }
  if (o.cylinderAxis !== undefined) patch.cylinderAxis = o.cylinderAxis
  if (o.orientationCode !== undefined) patch.orientationCode = o.orientationCode
  return patch
}

/** The next orientation after the present one, cyclically; the first when the present one is not listed. */
export function rotate_patch(row: CargoRow, draft: Pick<Placement, 'length' | 'width' | 'height' | 'cylinderAxis' | 'orientationCode'>): DraftPatch {
  const list = orientations_of(row)
  const i = orientation_index(row, draft)
  return orientation_patch(list[(i + 1) % list.length]!)
}

export type Axis = 'x' | 'y' | 'z'

/**
 * A coordinate field that is empty or reads as no number holds no coordinate: the draft carries NaN there,
 * which no check accepts, so nothing is placed from it, and the field keeps the user's text.
 */
export const NO_COORDINATE = Number.NaN
export const COORDINATE_MISSING = msg('Введите координату {p0}: поле пустое или не число.')

/** The first of X, Y, Z whose field holds no coordinate, or null when all three hold one. */
export function missing_coordinate(position: Pick<Placement, Axis>): Axis | null {
  return (['x', 'y', 'z'] as const).find((axis) => !Number.isFinite(position[axis])) ?? null
}

/** What the editor says of a position with a field that holds no coordinate, naming that field; null otherwise. */
export function coordinate_refusal(position: Pick<Placement, Axis> | null): string | null {
  const axis = position ? missing_coordinate(position) : null
  return axis === null ? null : t(COORDINATE_MISSING, { p0: axis.toUpperCase() })
}

/** One grid step along an axis, rounded to 3 decimals and not snapped to the grid. */
export function nudge_patch(draft: Pick<Placement, Axis>, axis: Axis, sign: 1 | -1, step: number): DraftPatch {
  return { [axis]: Math.round((draft[axis] + sign * step) * 1000) / 1000 }
}

/** A grid step of the preference in centimetres: the step counts in the system's length unit. */
export function grid_step_cm(step: number, system: UnitSystem): number {
  return from_display(step, 'length', system)
}

/** The zoom one press further in or out, within 0.5 to 3. */
export function step_zoom(zoom: number, direction: 1 | -1): number {
  const next = Math.round((zoom + direction * ZOOM_STEP) * 10) / 10
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, next))
}

/** Where keyboard focus stands when a key arrives. */
export type KeyTarget = 'field' | 'button' | 'other'

export interface KeyPress {
  key: string
  code: string
  ctrlKey: boolean
  metaKey: boolean
  altKey: boolean
  target: KeyTarget
}

export interface KeyContext {
  mode: EditorMode
  firstPerson: boolean
  hasDraft: boolean
  pointerLocked: boolean
  /** The first-person crosshair has a target. */
  aimed: boolean
}

export type EditorKeyAction =
  | { kind: 'nudge'; axis: Axis; sign: 1 | -1 }
  | { kind: 'rotate' }
  | { kind: 'cancel' }
  | { kind: 'close' }
  | { kind: 'leaveFirstPerson' }
  | { kind: 'apply' }
  | { kind: 'placeAtCrosshair' }
  | { kind: 'remove' }
  /** Taken, but does nothing (Enter in the first-person view without a target). */
  | { kind: 'none' }

const ARROWS: Record<string, { axis: Axis; sign: 1 | -1 }> = {
  ArrowLeft: { axis: 'x', sign: -1 },
  ArrowRight: { axis: 'x', sign: 1 },
  ArrowUp: { axis: 'y', sign: -1 },
  ArrowDown: { axis: 'y', sign: 1 },
  PageUp: { axis: 'z', sign: 1 },
  PageDown: { axis: 'z', sign: -1 },
}

/** What a key press does in the editor, or null when the editor leaves it alone. */
export function editor_key_action(press: KeyPress, ctx: KeyContext): EditorKeyAction | null {
  if (press.target === 'field' || press.ctrlKey || press.metaKey || press.altKey) return null
  const arrow = ARROWS[press.key]
  // In the first-person view the arrows and pages walk the camera.
  if (arrow) return ctx.firstPerson ? null : { kind: 'nudge', ...arrow }
  if (press.code === 'KeyR' || press.key === 'r' || press.key === 'R') return { kind: 'rotate' }
  if (press.key === 'Escape') {
    if (ctx.firstPerson) return ctx.pointerLocked ? null : { kind: 'leaveFirstPerson' }
    return ctx.hasDraft ? { kind: 'cancel' } : { kind: 'close' }
  }
  if (press.key === 'Enter') {
    if (press.target === 'button') return null
    if (ctx.firstPerson && ctx.mode === 'add') return ctx.aimed ? { kind: 'placeAtCrosshair' } : { kind: 'none' }
    return { kind: 'apply' }
  }
  if (press.key === 'Delete') return ctx.mode === 'move' ? { kind: 'remove' } : null
  return null
}

/** Enter without a modifier in a field: what was typed is applied. Not while an input method composes a text. */
export function submits_field(press: Pick<KeyPress, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'> & { shiftKey?: boolean; nativeEvent?: { isComposing?: boolean } }): boolean {
  return press.key === 'Enter' && !press.ctrlKey && !press.metaKey && !press.altKey && press.shiftKey !== true && press.nativeEvent?.isComposing !== true
}

/** Where an element stands for the key rules: fields, lists, text areas, editable content and dialogs count as fields. */
export function key_target(element: Element | null): KeyTarget {
  if (!element) return 'other'
  const tag = element.tagName
  if (tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA') return 'field'
  if ((element as HTMLElement).isContentEditable || element.closest('dialog, [role="listbox"], [role="dialog"]')) return 'field'
  if (tag === 'BUTTON' || element.getAttribute('role') === 'button') return 'button'
  return 'other'
}
