// Plan quality: the figures the optimiser ranks plans by and the page shows in its reviews and checks, with
// the per-unit issues and general assumptions the user must see. It measures a plan; it does not judge it.

import { oriented_mass_center, rowsById } from '../core/geometry'
import { ContainerLayout } from '../core/layout'
import { TOLERANCE as T } from '../core/limits'
import { fill } from '../core/messages'
import type { Equipment, Placement, Plan, Project } from '../core/model'
import { clearancesOf, cylinderAxisOf, handlingLiftOf } from '../core/readings'
import { container_body } from '../core/records'
import { door_lane_clear } from '../core/verify'
import * as M from './messages'

export type PlanIssueCode = 'loading' | 'roll' | 'tipping' | 'bearing-unknown' | 'pressure'

export interface PlanIssue {
  code: PlanIssueCode
  unitId: string
  /** Source-language text with its values filled in. */
  detail: string
}

export interface PlanQuality {
  placed: number
  unplaced: number
  /** Placed units whose row weight is unknown: a count. */
  unknownMass: number
  /** cm */
  centerHeight: number | null
  stacked: number
  /** kg */
  stackedMass: number | null
  balanceError: number | null
  /** m² */
  largestFloorRectangle: number
  /** m² */
  freeFloor: number
  loadingBlocked: number
  issues: PlanIssue[]
  assumptions: string[]
}

export interface FreeFloor {
  /** m² */
  largest: number
  /** m² */
  free: number
}

const CM2_PER_M2 = 10_000

/** The largest free floor rectangle between breakpoints and the free floor area of one container. */
export function free_floor_rectangles(placements: readonly Placement[], body: Pick<Equipment, 'length' | 'width'>, wall: number): FreeFloor {
  const { length: L, width: W } = body
  const usableLength = Math.max(0, L - 2 * wall)
  const usableWidth = Math.max(0, W - 2 * wall)
  if (usableLength === 0 || usableWidth === 0) return { largest: 0, free: 0 }
  const floor = placements.filter((p) => p.z < T)
  const breaks = [...new Set([wall, L - wall, ...floor.flatMap((p) => [p.x, p.x + p.length])])].sort((a, b) => a - b)
  const byX = [...floor].sort((a, b) => a.x - b.x)
  const top = W - wall
  let largest = 0
  for (let a = 0; a < breaks.length; a++) {
    const xa = breaks[a]!
    // Units that reach past xa, in the order they enter the strip as it widens.
    const entering = byX.filter((p) => p.x + p.length > xa + T)
    const inStrip: Placement[] = []
    let next = 0
    const last = breaks[breaks.length - 1]!
    for (let b = a + 1; b < breaks.length; b++) {
      const xb = breaks[b]!
      if (xb - xa < T) continue
      while (next < entering.length && entering[next]!.x < xb - T) insertByY(inStrip, entering[next++]!)
      const band = widestBand(inStrip, wall, top)
      const area = (xb - xa) * band
      if (area > largest) largest = area
      // The band only narrows as the strip widens; no wider strip from xa can beat the best any more.
      if ((last - xa) * band <= largest) break
    }
  }
  let covered = 0
  for (const p of floor) covered += p.length * p.width
  return { largest: largest / CM2_PER_M2, free: Math.max(0, usableLength * usableWidth - covered) / CM2_PER_M2 }
}

/** Keeps the strip's units sorted by y; equal y keep the order they entered in. */
function insertByY(list: Placement[], p: Placement): void {
  let lo = 0
  let hi = list.length
  while (lo < hi) {
    const mid = (lo + hi) >> 1
    if (list[mid]!.y <= p.y) lo = mid + 1
    else hi = mid
  }
  list.splice(lo, 0, p)
}

/** The widest free band across a strip: below each unit from the frontier, and above the last one. */
function widestBand(sorted: readonly Placement[], start: number, top: number): number {
  let frontier = start
  let widest = -Infinity
  for (const p of sorted) {
    widest = Math.max(widest, p.y - frontier)
    frontier = Math.max(frontier, p.y + p.width)
  }
  return Math.max(widest, top - frontier)
}

function shortestDecimal(value: number): string {
  return String(value)
}

/** The figures, issues and assumptions of a plan of the project. */
export function plan_quality(project: Project, plan: Plan): PlanQuality {
  const rows = rowsById(project.cargo)
  const c = clearancesOf(project)
  const lift = handlingLiftOf(project)
  const assumptions: string[] = []
  const assume = (text: string) => {
    if (!assumptions.includes(text)) assumptions.push(text)
  }
  const issues: PlanIssue[] = []
  let largestFloorRectangle = 0
  let freeFloor = 0
  let unknownMass = 0
  let knownMass = 0
  let heightMoment = 0
  let stackedMass = 0
  let balanceSum = 0
  let loadingBlocked = 0
  const acceleration = project.stabilityAcceleration

  for (let i = 0; i < project.equipment.count; i++) {
    const body = container_body(project, i)
    const { length: L, width: W } = body
    const inContainer = plan.placements.filter((p) => p.container === i)
    const floor = free_floor_rectangles(inContainer, body, c.wall)
    largestFloorRectangle = Math.max(largestFloorRectangle, floor.largest)
    freeFloor += floor.free

    const walked: Placement[] = []
    let mass = 0
    let momentX = 0
    let momentY = 0
    const inSteps = inContainer.map((p, k) => ({ p, k })).sort((a, b) => a.p.step - b.p.step || a.k - b.k)
    for (const { p } of inSteps) {
      const row = rows.get(p.cargoId)
      if (!row) continue
      if (row.weight === null) {
        unknownMass += 1
      } else {
        const g = oriented_mass_center(row, p)
        knownMass += row.weight
        mass += row.weight
        heightMoment += row.weight * g.z
        momentX += row.weight * g.x
        momentY += row.weight * g.y
        if (p.z > T) stackedMass += row.weight
      }
      if (!row.massCenter) assume(M.ASSUMPTION_UNIFORM_DENSITY)
      if (!door_lane_clear(p, row, body, walked, rows, lift, c.door, c.ceiling)) {
        loadingBlocked += 1
        issues.push({ code: 'loading', unitId: p.unitId, detail: fill(M.ISSUE_LOADING, row.name, p.instance) })
      }
      if (row.shape === 'cylinder' && cylinderAxisOf(p) !== 'z') issues.push({ code: 'roll', unitId: p.unitId, detail: fill(M.ISSUE_ROLL, row.name) })
      walked.push(p)
    }
    if (mass > 0) {
      const cx = momentX / mass
      const cy = momentY / mass
      balanceSum += mass * (((cx - L / 2) / L) ** 2 + ((cy - W / 2) / W) ** 2)
    }
    stackIssues(project, body, inContainer, acceleration, issues)
  }

  const known = unknownMass === 0 && knownMass > 0
  if (acceleration === undefined) assume(M.ASSUMPTION_NO_ACCELERATION)
  else assume(M.ASSUMPTION_TIPPING_MODEL)
  assume(M.ASSUMPTION_DOOR_MODEL)
  assume(M.ASSUMPTION_SECURING)
  return {
    placed: plan.placements.length,
    unplaced: plan.unplaced.length,
    unknownMass,
    centerHeight: known ? heightMoment / knownMass : null,
    stacked: plan.placements.filter((p) => p.z > T).length,
    stackedMass: unknownMass > 0 ? null : stackedMass,
    balanceError: known ? balanceSum / knownMass : null,
    largestFloorRectangle,
    freeFloor,
    loadingBlocked,
    issues,
    assumptions,
  }
}

/** Tipping of every unit's stack and the floor pressure under every floor unit, in placement-list order. */
function stackIssues(project: Project, body: Equipment, placements: readonly Placement[], acceleration: number | undefined, issues: PlanIssue[]): void {
  const rows = rowsById(project.cargo)
  const layout = new ContainerLayout(placements, rows, body.gap)
  const children = layout.children()
  for (let i = 0; i < placements.length; i++) {
    const u = placements[i]!
    const rowU = layout.rows[i]
    if (!rowU) continue
    const stack = [i]
    const seen = new Set(stack)
    for (let k = 0; k < stack.length; k++) {
      for (const child of children[stack[k]!]!) {
        if (seen.has(child)) continue
        seen.add(child)
        stack.push(child)
      }
    }
    let weight = 0
    let known = true
    const centre = { x: 0, y: 0, z: 0 }
    for (const k of stack) {
      const row = layout.rows[k]
      if (!row || row.weight === null) {
        known = false
        break
      }
      const g = oriented_mass_center(row, placements[k]!)
      weight += row.weight
      centre.x += row.weight * g.x
      centre.y += row.weight * g.y
      centre.z += row.weight * g.z
    }
    if (!known || weight === 0) continue
    if (acceleration !== undefined && rowU.shape === 'box') {
      const cx = centre.x / weight
      const cy = centre.y / weight
      const cz = centre.z / weight
      const margin = Math.min(cx - u.x, u.x + u.length - cx, cy - u.y, u.y + u.width - cy)
      const lever = cz - u.z
      if (lever > T && acceleration * lever >= margin - T) {
        issues.push({ code: 'tipping', unitId: u.unitId, detail: fill(M.ISSUE_TIPPING, rowU.name, shortestDecimal(acceleration)) })
      }
    }
    if (u.z < T && body.floorPressureLimit !== undefined) {
      if (rowU.bearingArea === undefined) issues.push({ code: 'bearing-unknown', unitId: u.unitId, detail: fill(M.ISSUE_BEARING_UNKNOWN, rowU.name) })
      else if (weight / (rowU.bearingArea / CM2_PER_M2) > body.floorPressureLimit + T) {
        issues.push({ code: 'pressure', unitId: u.unitId, detail: fill(M.ISSUE_PRESSURE, rowU.name) })
      }
    }
  }
}
