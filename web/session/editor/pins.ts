// Which units a pin takes along with it, and which it leaves.

import { rowsById, supporters_of } from '../../engine/core/geometry'
import type { Placement, Plan, Project } from '../../engine/core/model'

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
