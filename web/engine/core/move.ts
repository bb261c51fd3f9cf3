// The checked move of one placed unit: the manual editor's primitive.

import { plan_fingerprint } from './fingerprint'
import { orientation_allowed, rowsById } from './geometry'
import { ContainerLayout } from './layout'
import { PLANNING_LIMITS } from './limits'
import * as M from './messages'
import { PlannerError } from './messages'
import type { Placement, Plan, Project } from './model'
import { container_body } from './records'
import { build_loading_sequence } from './sequence'
import { fitFailures, large_layout_unit_clashes, verify_large_layout } from './verify'

export type PlacementValues = Pick<Placement, 'x' | 'y' | 'z' | 'length' | 'width' | 'height'> & Partial<Placement>

const GEOMETRY = ['x', 'y', 'z', 'length', 'width', 'height'] as const

/** The plan with the unit moved and its container's steps rebuilt; throws PlannerError and leaves the plan untouched. */
export function move_placement(project: Project, plan: Plan, unitId: string, values: PlacementValues): Plan {
  if (plan.fingerprint !== plan_fingerprint(project)) throw new PlannerError(M.RECALCULATE_FIRST)
  if (project.fixedPlacements?.some((p) => p.unitId === unitId)) throw new PlannerError(M.REMOVE_PIN_FIRST)
  if (!GEOMETRY.every((k) => typeof values[k] === 'number' && Number.isFinite(values[k]))) throw new PlannerError(M.SPECIFY_COORDINATES)
  const placements = plan.placements.map((p) => (p.unitId === unitId ? { ...p, ...values, unitId } : { ...p }))
  const moved = placements.find((p) => p.unitId === unitId)
  const original = plan.placements.find((p) => p.unitId === unitId)
  if (!moved || !original) throw new PlannerError(M.SPACE_NOT_FOUND)
  const rows = rowsById(project.cargo)
  const row = rows.get(moved.cargoId)
  if (!row || !orientation_allowed(row, moved)) throw new PlannerError(M.ROTATION_PROHIBITED)

  // A move into another container changes two containers; both must stay valid.
  const touched = [...new Set([moved.container, original.container])]
  if (placements.length > PLANNING_LIMITS.maxGeneralSolverUnits) {
    const unsupported = plan.placements.some((p) => {
      const r = rows.get(p.cargoId)
      return !r || r.shape !== 'box' || r.pallet !== undefined
    })
    if (unsupported) throw new PlannerError(M.fill(M.LARGE_LAYOUT_BOXES_ONLY, PLANNING_LIMITS.maxGeneralSolverUnits))
    for (const c of touched) {
      const mine = placements.filter((p) => p.container === c)
      // Most positions a drag passes through meet another unit: the moved unit's own pairs say so at once.
      if (c === moved.container && large_layout_unit_clashes(project, mine, rows, c, moved)) throw new PlannerError(M.POSITION_INVALID)
      if (!verify_large_layout(project, mine, rows, c, false)) throw new PlannerError(M.POSITION_INVALID)
    }
  } else {
    for (const c of touched) {
      const mine = placements.filter((p) => p.container === c)
      const fails = fitFailures(new ContainerLayout(mine, rows, container_body(project, c).gap), container_body(project, c), project)
      if (mine.some((p, i) => fails[i] && p === moved)) throw new PlannerError(M.POSITION_INVALID)
      if (fails.some(Boolean)) throw new PlannerError(M.MOVE_LEAVES_UNSUPPORTED)
    }
  }

  let result = placements
  for (const c of touched) {
    const mine = result.filter((p) => p.container === c)
    build_loading_sequence(mine, rows, project, c)
    // The container's units take their slots of the list in their new step order.
    let next = 0
    result = result.map((p) => (p.container === c ? mine[next++]! : p))
  }
  return { ...plan, placements: result }
}


