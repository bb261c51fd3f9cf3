// Why a row's units were left out of a plan, where the plan itself shows it: every vehicle's payload is used
// up for one more unit, or a floor-only unit finds no free floor in any vehicle. The packer stores one of two
// general reasons; this tells the user what the present plan leaves no room for. It answers only what it can
// show: a floor it cannot read exactly (round units on it, too many pieces) is never called full.

import { orientations_of, rowsById, type Orientation } from '../core/geometry'
import { TOLERANCE as T } from '../core/limits'
import type { CargoRow, Clearances, Equipment, Placement, Plan, Project } from '../core/model'
import { clearancesOf } from '../core/readings'
import { container_body, unit_mass } from '../core/records'
import { FreeRectangles } from './freeRectangles'

/** `payload`: no vehicle can take one more unit's mass; `floor`: no vehicle has floor for it; `mixed`: each vehicle lacks one of the two. */
export type UnplacedCause = 'payload' | 'floor' | 'mixed'

/** The orientations that fit the body and its door at all; the others never count as room. */
function fittingOrientations(row: CargoRow, body: Equipment, c: Clearances): Orientation[] {
  return orientations_of(row).filter(
    (o) =>
      o.length <= body.length - 2 * c.wall + T &&
      o.width <= body.width - 2 * c.wall + T &&
      o.width <= body.doorWidth - 2 * c.door + T &&
      o.height <= body.height - c.ceiling + T &&
      o.height <= body.doorHeight - c.door + T,
  )
}

/** True only when no footprint of the orientations fits between the walls and the units on the floor. */
function floorFull(orientations: readonly Orientation[], body: Equipment, placed: readonly Placement[], rows: ReadonlyMap<string, CargoRow>, wall: number): boolean {
  const onFloor = placed.filter((p) => p.z < T)
  if (onFloor.some((p) => rows.get(p.cargoId)?.shape !== 'box')) return false
  const free = new FreeRectangles(body.length, body.width)
  if (wall > 0) {
    free.occupy(0, 0, wall, body.width)
    free.occupy(body.length - wall, 0, body.length, body.width)
    free.occupy(0, 0, body.length, wall)
    free.occupy(0, body.width - wall, body.length, body.width)
  }
  // Units standing side by side keep the body's gap between them.
  const g = body.gap
  for (const p of onFloor) free.occupy(p.x - g, p.y - g, p.x + p.length + g, p.y + p.width + g)
  return orientations.every((o) => free.cornerRanges(o.length, o.width, T)?.length === 0)
}

/** The cause of each row's unplaced units that the plan shows, by row id; rows without one are left out. */
export function unplaced_causes(project: Project, plan: Plan): Map<string, UnplacedCause> {
  const causes = new Map<string, UnplacedCause>()
  const left = new Set(plan.unplaced.map((u) => u.cargoId))
  if (left.size === 0) return causes
  const rows = rowsById(project.cargo)
  const c = clearancesOf(project)
  const containers = Array.from({ length: project.equipment.count }, (_, i) => {
    const placed = plan.placements.filter((p) => p.container === i)
    const mass = placed.reduce((sum, p) => sum + unit_mass(rows.get(p.cargoId) ?? { weight: 0 }), 0)
    return { body: container_body(project, i), placed, mass }
  })
  for (const row of project.cargo) {
    if (!left.has(row.id)) continue
    const mass = unit_mass(row)
    let byPayload = 0
    let byFloor = 0
    for (const k of containers) {
      const orientations = fittingOrientations(row, k.body, c)
      // A unit that fits no body keeps the stored dimensions reason alone.
      if (orientations.length === 0) break
      if (mass > 0 && k.mass + mass > k.body.payload + T) byPayload++
      else if (row.floorOnly && floorFull(orientations, k.body, k.placed, rows, c.wall)) byFloor++
      else break
    }
    const all = containers.length
    if (byPayload === all) causes.set(row.id, 'payload')
    else if (byFloor === all) causes.set(row.id, 'floor')
    else if (byPayload + byFloor === all) causes.set(row.id, 'mixed')
  }
  return causes
}
