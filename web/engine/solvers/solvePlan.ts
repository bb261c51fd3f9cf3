// The packing solver: a project in, a plan out. A single large row of identical boxes takes the grid road;
// everything else runs the general packer over up to four row orders, the best result winning, with an
// optional centring pass. The same project always gives the same plan; only `duration` differs.

import { plan_fingerprint } from '../core/fingerprint'
import { rowsById } from '../core/geometry'
import { PLANNING_LIMITS } from '../core/limits'
import { fill, PlannerError } from '../core/messages'
import type { Placement, Plan, Project } from '../core/model'
import { loadingModeOf, plansFloorFirst } from '../core/readings'
import { unit_volume } from '../core/records'
import { validate_project } from '../core/validate'
import { verify_plan } from '../core/verify'
import { center_mass } from './centerMass'
import { homogeneous_grid } from './homogeneousGrid'
import { GENERAL_SOLVER_LIMIT } from './messages'
import { pack_variant, type PackResult } from './packVariant'

const { maxGeneralSolverUnits, homogeneousMinQuantity } = PLANNING_LIMITS

function validated(project: Project): void {
  const messages = validate_project(project)
  if (messages.length > 0) throw new PlannerError(messages.join('\n'))
}

function totalUnits(project: Project): number {
  return project.cargo.reduce((sum, row) => sum + row.quantity, 0)
}

function generalLimitError(): PlannerError {
  return new PlannerError(fill(GENERAL_SOLVER_LIMIT, maxGeneralSolverUnits))
}

/** The grid plan when the project allows one and it passes the plan check. */
function acceptedGrid(project: Project, started: number): Plan | undefined {
  const grid = homogeneous_grid(project)
  if (!grid || !verify_plan(project, grid)) return undefined
  return { ...grid, duration: performance.now() - started }
}

/** The volume of the units placed, for telling apart plans that place as many units. */
export function placedVolume(project: Project, placements: readonly Placement[]): number {
  const rows = rowsById(project.cargo)
  let volume = 0
  for (const p of placements) {
    const row = rows.get(p.cargoId)
    if (row) volume += unit_volume(row)
  }
  return volume
}

/** Centring (when asked and not loading straight) and the plan record. */
function finish(project: Project, result: PackResult, started: number): Plan {
  if (project.balanceCenter === true && loadingModeOf(project) !== 'straight') center_mass(project, result.placements)
  return {
    placements: result.placements,
    unplaced: result.unplaced,
    fingerprint: plan_fingerprint(project),
    duration: performance.now() - started,
    floorFirst: plansFloorFirst(project),
  }
}

/** The plan of the project; throws PlannerError with the user's message when it cannot be planned. */
export function solve_plan(project: Project): Plan {
  const started = performance.now()
  validated(project)
  if (project.cargo.length === 1 && project.cargo[0]!.quantity >= homogeneousMinQuantity) {
    const grid = acceptedGrid(project, started)
    if (grid) return grid
  }
  if (totalUnits(project) > maxGeneralSolverUnits) throw generalLimitError()
  let best = pack_variant(project, 0)
  const fallbacks = plansFloorFirst(project) ? [3, 1, 2] : [1, 2]
  let bestVolume = placedVolume(project, best.placements)
  for (const variant of fallbacks) {
    if (best.unplaced.length === 0) break
    const next = pack_variant(project, variant)
    const volume = placedVolume(project, next.placements)
    if (next.placements.length > best.placements.length || (next.placements.length === best.placements.length && volume > bestVolume)) {
      best = next
      bestVolume = volume
    }
  }
  return finish(project, best, started)
}

/** One packer run with the variant and row order, as the optimiser asks for it. */
export function solve_variant(project: Project, variant: number, rowOrder?: readonly string[]): Plan {
  const started = performance.now()
  validated(project)
  if (totalUnits(project) > maxGeneralSolverUnits) {
    const grid = acceptedGrid(project, started)
    if (grid) return grid
    throw generalLimitError()
  }
  return finish(project, pack_variant(project, variant, rowOrder), started)
}
