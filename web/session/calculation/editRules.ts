// Pure rules of the hand-made changes: whether a pallet result describes the same units, which units a pin
// takes along, and the state key the panels remember.

import { canonical_json } from '../../engine/core/fingerprint'
import { rowsById, supporters_of } from '../../engine/core/geometry'
import type { CargoRow, Placement, Plan, Project } from '../../engine/core/model'
import { pallet_rows_consistent } from '../../engine/core/pallet'
import { dialogue_state_key } from '../../engine/workspace/dialogueStateKey'
import { history_state_key } from '../../engine/workspace/history'

/** Each source unit of a cargo list under its key, as a one-unit row. */
function unitRows(rows: readonly CargoRow[]): Map<string, string> | null {
  const units = new Map<string, string>()
  const add = (key: string, row: CargoRow): boolean => {
    if (units.has(key)) return false
    const single: CargoRow = { ...row, quantity: 1 }
    if (single.shape === 'box') delete single.cylinderKind
    units.set(key, JSON.stringify(canonical_json(single)))
    return true
  }
  for (const row of rows) {
    if (row.pallet !== undefined) {
      for (const item of row.pallet.items) if (!add(`${item.sourceCargoId}:${item.sourceInstance}`, item.cargo)) return null
    } else {
      for (let i = 1; i <= row.quantity; i++) if (!add(`${row.id}:${i}`, row)) return null
    }
  }
  return units
}

/** Both lists hold exactly the same units, each once, with the same unit data. */
export function same_unit_set(before: readonly CargoRow[], after: readonly CargoRow[]): boolean {
  if (!pallet_rows_consistent(before) || !pallet_rows_consistent(after)) return false
  const a = unitRows(before)
  const b = unitRows(after)
  if (!a || !b || a.size !== b.size) return false
  for (const [key, text] of a) if (b.get(key) !== text) return false
  return true
}

export interface PinChange {
  /** True when the unit is pinned afterwards. */
  pinned: boolean
  fixedPlacements: Placement[]
}

/**
 * Unpinning removes the unit alone. Pinning adds the unit after everything it rests on, recursively, since a
 * pinned unit must never stand on something that may move.
 */
export function toggle_pin_list(project: Project, plan: Plan, unitId: string): PinChange | null {
  const pins = project.fixedPlacements ?? []
  if (pins.some((p) => p.unitId === unitId)) return { pinned: false, fixedPlacements: pins.filter((p) => p.unitId !== unitId) }
  const unit = plan.placements.find((p) => p.unitId === unitId)
  if (!unit) return null
  const rows = rowsById(project.cargo)
  const next = pins.map((p) => ({ ...p }))
  const listed = new Set(next.map((p) => p.unitId))
  const visiting = new Set<string>()
  const add = (p: Placement): void => {
    if (listed.has(p.unitId) || visiting.has(p.unitId)) return
    visiting.add(p.unitId)
    const row = rows.get(p.cargoId)
    if (p.z > 0 && row) {
      const others = plan.placements.filter((o) => o.container === p.container && o !== p)
      for (const s of supporters_of(p, row, others, rows)) add(s)
    }
    listed.add(p.unitId)
    next.push({ ...p })
  }
  add(unit)
  return { pinned: true, fixedPlacements: next }
}

/** The key a securing or unit-codes panel remembers: of the project and its stored plan, or of the project alone. */
export function panel_state_key(project: Project, plan: Plan | undefined): string {
  return plan !== undefined ? dialogue_state_key(project, plan) : history_state_key(project)
}
