// One "relocate" action of a proposal: the named units, with everything standing on them, move as linked
// groups to the first candidate origin (ranked by the zone) where the container keeps its payload and every
// unit of it still fits.

import { orientations_of, rowsById } from '../core/geometry'
import { TOLERANCE } from '../core/limits'
import { PlannerError } from '../core/messages'
import type { Equipment, Placement, Plan, Project, Vec3 } from '../core/model'
import { clearancesOf, plansFloorFirst } from '../core/readings'
import { container_body, unit_mass } from '../core/records'
import { fits_at } from '../core/verify'
import type { PersonalAIAction } from './personalAiReply'
import { rests_on } from './proposalEdits'
import * as T from './proposalTexts'

type Relocate = Extract<PersonalAIAction, { type: 'relocate' }>
type Zone = Relocate['zone']

const FLOOR_WEIGHT = 1e8
/** Above this many candidate origins a group takes the best-ranked ones only, so a large plan stays bounded. */
const MAX_CANDIDATES = 200_000

/** The moving set: the named units, then every unit resting on one of them with what it rests on, until stable. */
function movingSet(plan: Plan, unitIds: readonly string[]): Set<string> {
  const byId = new Map(plan.placements.map((p) => [p.unitId, p]))
  if (unitIds.some((id) => !byId.has(id))) throw new PlannerError(T.RELOCATE_NOT_PLACED)
  const moving = new Set(unitIds)
  for (let grew = true; grew; ) {
    grew = false
    for (const q of plan.placements) {
      if (moving.has(q.unitId)) continue
      const below = plan.placements.filter((s) => rests_on(q, s))
      if (!below.some((s) => moving.has(s.unitId))) continue
      moving.add(q.unitId)
      for (const s of below) moving.add(s.unitId)
      grew = true
    }
  }
  return moving
}

/** Connected groups of the moving units: same container, resting on each other. */
function linkedGroups(units: Placement[]): Placement[][] {
  const groupOf = new Map<string, number>()
  const groups: Placement[][] = []
  for (const start of units) {
    if (groupOf.has(start.unitId)) continue
    const group: Placement[] = []
    const queue = [start]
    groupOf.set(start.unitId, groups.length)
    while (queue.length > 0) {
      const u = queue.pop()!
      group.push(u)
      for (const v of units) {
        if (groupOf.has(v.unitId) || !(rests_on(u, v) || rests_on(v, u))) continue
        groupOf.set(v.unitId, groups.length)
        queue.push(v)
      }
    }
    groups.push(group)
  }
  return groups
}

interface Extent {
  min: Vec3
  size: Vec3
}

function extentOf(group: readonly Placement[]): Extent {
  const min = { x: Infinity, y: Infinity, z: Infinity }
  const max = { x: -Infinity, y: -Infinity, z: -Infinity }
  for (const p of group) {
    min.x = Math.min(min.x, p.x)
    min.y = Math.min(min.y, p.y)
    min.z = Math.min(min.z, p.z)
    max.x = Math.max(max.x, p.x + p.length)
    max.y = Math.max(max.y, p.y + p.width)
    max.z = Math.max(max.z, p.z + p.height)
  }
  return { min, size: { x: max.x - min.x, y: max.y - min.y, z: max.z - min.z } }
}

function axisOptions(extent: number, groupSize: number, current: number, wall: number, staying: readonly [number, number][], gap: number): number[] {
  const values = new Set([wall, extent - wall - groupSize, current, (extent - groupSize) / 2])
  for (const [start, size] of staying) {
    values.add(start + size + gap)
    values.add(start - groupSize - gap)
  }
  return [...values].filter((v) => v >= -TOLERANCE && v + groupSize <= extent + TOLERANCE)
}

function score(zone: Zone, o: Vec3, extent: Extent, body: Equipment, floorFirst: boolean): number {
  const { size, min } = extent
  let s: number
  if (zone === 'door') s = body.length - o.x - size.x
  else if (zone === 'back') s = o.x
  else if (zone === 'left') s = o.y
  else if (zone === 'right') s = body.width - o.y - size.y
  else if (zone === 'center') s = Math.hypot(o.x + size.x / 2 - body.length / 2, o.y + size.y / 2 - body.width / 2)
  else s = Math.hypot(o.x - min.x, o.y - min.y)
  return floorFirst || zone === 'floor' ? s + o.z * FLOOR_WEIGHT : s
}

/** Candidate origins in ascending score. */
function candidates(action: Relocate, project: Project, body: Equipment, extent: Extent, staying: readonly Placement[]): Vec3[] {
  if (action.position) return [action.position]
  const wall = clearancesOf(project).wall
  const xs = axisOptions(body.length, extent.size.x, extent.min.x, wall, staying.map((p) => [p.x, p.length]), body.gap)
  const ys = axisOptions(body.width, extent.size.y, extent.min.y, wall, staying.map((p) => [p.y, p.width]), body.gap)
  let zs = [...new Set([0, ...staying.map((p) => p.z + p.height)])].filter((z) => z + extent.size.z <= body.height + TOLERANCE)
  if (action.zone === 'floor') zs = zs.filter((z) => Math.abs(z) <= TOLERANCE)
  const floorFirst = plansFloorFirst(project)
  const scored: { o: Vec3; s: number }[] = []
  for (const z of zs) for (const x of xs) for (const y of ys) scored.push({ o: { x, y, z }, s: score(action.zone, { x, y, z }, extent, body, floorFirst) })
  scored.sort((a, b) => a.s - b.s)
  return scored.slice(0, MAX_CANDIDATES).map((c) => c.o)
}

/** Turns a single unit to the allowed orientation of the given index. */
function rotated(project: Project, unit: Placement, index: number): Placement {
  const row = project.cargo.find((r) => r.id === unit.cargoId)
  const orientation = row ? orientations_of(row)[index] : undefined
  if (!orientation) throw new PlannerError(T.RELOCATE_ROTATION_REFUSED)
  const next: Placement = { ...unit, length: orientation.length, width: orientation.width, height: orientation.height }
  delete next.cylinderAxis
  delete next.orientationCode
  if (orientation.cylinderAxis !== undefined) next.cylinderAxis = orientation.cylinderAxis
  if (orientation.orientationCode !== undefined) next.orientationCode = orientation.orientationCode
  return next
}

/** Whether the container's units stay within its payload. */
function withinPayload(project: Project, body: Equipment, units: readonly Placement[]): boolean {
  const rows = rowsById(project.cargo)
  const mass = units.reduce((sum, p) => sum + unit_mass(rows.get(p.cargoId) ?? { weight: 0 }), 0)
  return mass <= body.payload + 0.001
}

/** Whether each of `units` fits among all the container's units; the moved ones are asked first, as they fail most. */
function everyUnitFits(project: Project, body: Equipment, moved: readonly Placement[], staying: readonly Placement[]): boolean {
  const rows = rowsById(project.cargo)
  const all = [...moved, ...staying]
  const fits = (i: number) => {
    const p = all[i]!
    const row = rows.get(p.cargoId)
    return row !== undefined && fits_at(p, row, body, all.filter((_, j) => j !== i), rows, project)
  }
  for (let i = 0; i < moved.length; i++) if (!fits(i)) return false
  for (let i = moved.length; i < all.length; i++) if (!fits(i)) return false
  return true
}

/** Applies one relocate action to the plan, in place. */
export function relocate_units(project: Project, plan: Plan, action: Relocate): void {
  const moving = movingSet(plan, action.unitIds)
  const pinned = new Set((project.fixedPlacements ?? []).map((p) => p.unitId))
  if ([...moving].some((id) => pinned.has(id))) throw new PlannerError(T.RELOCATE_PINNED)
  const groups = linkedGroups(plan.placements.filter((p) => moving.has(p.unitId)))
  if (action.position && groups.length !== 1) throw new PlannerError(T.RELOCATE_ONE_GROUP)
  for (const source of groups) {
    let group = source
    if (action.orientationIndex !== null) {
      if (group.length !== 1) throw new PlannerError(T.RELOCATE_ROTATE_SINGLE)
      group = [rotated(project, group[0]!, action.orientationIndex)]
    }
    const target = action.container ?? group[0]!.container
    if (target >= project.equipment.count) throw new PlannerError(T.RELOCATE_NO_CONTAINER)
    const body = container_body(project, target)
    const extent = extentOf(group)
    const groupIds = new Set(group.map((p) => p.unitId))
    const staying = plan.placements.filter((p) => p.container === target && !groupIds.has(p.unitId))
    let placed: Placement[] | null = null
    const origins = withinPayload(project, body, [...staying, ...group]) ? candidates(action, project, body, extent, staying) : []
    for (const origin of origins) {
      const moved = group.map((p) => ({ ...p, container: target, x: origin.x + p.x - extent.min.x, y: origin.y + p.y - extent.min.y, z: origin.z + p.z - extent.min.z }))
      if (everyUnitFits(project, body, moved, staying)) {
        placed = moved
        break
      }
    }
    if (!placed) throw new PlannerError(T.RELOCATE_NO_SPACE)
    const byId = new Map(placed.map((p) => [p.unitId, p]))
    plan.placements = plan.placements.map((p) => byId.get(p.unitId) ?? p)
  }
}
