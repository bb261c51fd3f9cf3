// The rules of the cargo screens as plain functions: listing, totals, the order dialog's move, the cargo
// form's shape switch and save check, and the rows of a table import. Components call these and render.
import { PLANNING_LIMITS } from '../../engine/core/limits'
import { msg } from '../../engine/i18n/messages'
import type { CargoRow, Plan, Project } from '../../engine/core/model'
import { effectiveRotation } from '../../engine/core/readings'
import { clean_name, printable_text } from '../../engine/core/textRules'
import { place_count, unit_volume } from '../../engine/core/records'

export type ShapeFilter = 'all' | 'box' | 'cylinder'
export type FormKind = 'box' | 'bucket' | 'roll'

export const MAX_ROW_NAME = 160
export const MAX_ROW_NOTE = 1000
export const MIN_EDGE = 0.1
export const MAX_EDGE = 100_000
export const MAX_TOP_LOAD = 100_000_000
export const CHECK_ROW_MESSAGE = msg('Проверьте название, размеры, количество и вес.')

export function listed_rows(rows: readonly CargoRow[], search: string, filter: ShapeFilter): CargoRow[] {
  const needle = search.toLowerCase()
  return rows.filter((r) => (filter === 'all' || r.shape === filter) && r.name.toLowerCase().includes(needle))
}

/** Moves the id at `from` to `to` (both clamped to the list). */
export function move_id(ids: readonly string[], from: number, to: number): string[] {
  const target = Math.max(0, Math.min(ids.length - 1, to))
  const next = [...ids]
  const [moved] = next.splice(from, 1)
  next.splice(target, 0, moved!)
  return next
}

export interface RowTotals {
  readonly units: number
  readonly volume: number
}

/** The footer's figures: the places as the headline and the papers count them, and the cargo volume. */
export function row_totals(rows: readonly CargoRow[]): RowTotals {
  return { units: place_count(rows), volume: rows.reduce((v, r) => v + unit_volume(r) * r.quantity, 0) }
}

/** Placed units of each row of a plan. */
export function placed_counts(plan: Plan | null | undefined): Map<string, number> {
  const counts = new Map<string, number>()
  for (const p of plan?.placements ?? []) counts.set(p.cargoId, (counts.get(p.cargoId) ?? 0) + 1)
  return counts
}

export function form_kind(row: Pick<CargoRow, 'shape' | 'cylinderKind'>): FormKind {
  if (row.shape === 'box') return 'box'
  return row.cylinderKind === 'roll' ? 'roll' : 'bucket'
}

/** The draft switched to another shape kind, with the rules that kind fixes. */
export function apply_kind(row: CargoRow, kind: FormKind): CargoRow {
  if (kind === 'box') {
    const { cylinderKind: _kind, ...rest } = row
    return { ...rest, shape: 'box' }
  }
  const cylinder: CargoRow = { ...row, shape: 'cylinder', cylinderKind: kind, width: row.length }
  return kind === 'bucket' ? { ...cylinder, rotation: 'horizontal', upright: true } : { ...cylinder, rotation: 'all', upright: false }
}

/** Whether a row carries a placement rule other than the defaults, which the simple form then points out. */
export function has_placement_rules(row: CargoRow): boolean {
  return (
    row.floorOnly ||
    !row.stackable ||
    (row.shape === 'box' && effectiveRotation(row) === 'all') ||
    typeof row.maxTopLoad === 'number' ||
    (row.unloadOrder ?? 0) > 0 ||
    row.massCenter !== undefined ||
    row.bearingArea !== undefined
  )
}

const edgeOk = (v: number) => Number.isFinite(v) && v > 0

/** True when the form may hand the row over: a name, positive dimensions, 1 to 2,500 units and a non-negative weight. */
export function row_draft_acceptable(row: CargoRow): boolean {
  const q = row.quantity
  return (
    clean_name(row.name).length > 0 &&
    edgeOk(row.length) &&
    edgeOk(row.width) &&
    edgeOk(row.height) &&
    Number.isInteger(q) &&
    q >= 1 &&
    q <= PLANNING_LIMITS.maxProjectUnits &&
    (row.weight === null || (Number.isFinite(row.weight) && row.weight >= 0))
  )
}

/**
 * The row as the form hands it over: the name on one line and trimmed, the note without controls or
 * bidirectional overrides (its line breaks kept), a cylinder's width its diameter, a bucket's fixed rules.
 */
export function finished_row(row: CargoRow): CargoRow {
  const done: CargoRow = { ...row, name: clean_name(row.name), note: printable_text(row.note) }
  if (done.shape === 'cylinder') done.width = done.length
  if (form_kind(done) === 'bucket' && done.shape === 'cylinder') Object.assign(done, { cylinderKind: 'bucket', rotation: 'horizontal', upright: true })
  return done
}

/** The rows a project gets from an import: the imported alone when replacing, else appended. */
export function imported_rows(project: Pick<Project, 'cargo'>, rows: readonly CargoRow[], replace: boolean): CargoRow[] {
  return replace ? [...rows] : [...project.cargo, ...rows]
}
