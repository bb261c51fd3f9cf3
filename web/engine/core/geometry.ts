// Placement geometry: allowed orientations, oriented centres of gravity, collisions of boxes and cylinders
// with the side gap, the units that carry a unit, and the figures of one container. Every test uses the one
// tolerance, so a plan one part of the planner accepts is accepted by all.

import { ROLL_TOUCH_TOLERANCE, TOLERANCE as T } from './limits'
import type { Axis, CargoRow, Placement, Project, Vec3 } from './model'
import {
  cylinderAxisOf,
  effectiveRotation,
  isOddPermutation,
  isRoll,
  orientationCodeOf,
  orientationPermutations,
  parseOrientationCode,
} from './readings'
import { container_body, unit_mass, unit_volume } from './records'

export type RowLookup = ReadonlyMap<string, CargoRow>

/** The geometric members of a placement. */
export type Box = Pick<Placement, 'x' | 'y' | 'z' | 'length' | 'width' | 'height' | 'cylinderAxis'>

export interface Orientation {
  length: number
  width: number
  height: number
  orientationCode?: string
  cylinderAxis?: Axis
}

const AXES: readonly Axis[] = ['x', 'y', 'z']

/** Rows by id; the first row of an id wins. */
export function rowsById(rows: readonly CargoRow[]): Map<string, CargoRow> {
  const map = new Map<string, CargoRow>()
  for (const row of rows) if (!map.has(row.id)) map.set(row.id, row)
  return map
}

function signedOrientations(row: CargoRow): Orientation[] {
  const edges = [row.length, row.width, row.height]
  const horizontal = effectiveRotation(row) === 'horizontal'
  const result: Orientation[] = []
  for (const perm of orientationPermutations()) {
    for (const s0 of ['+', '-'])
      for (const s1 of ['+', '-'])
        for (const s2 of ['+', '-']) {
          const negatives = [s0, s1, s2].filter((s) => s === '-').length
          if ((negatives % 2 === 1) !== isOddPermutation(perm)) continue
          if (horizontal && !(perm.endsWith('z') && s2 === '+')) continue
          const own = [...perm].map((letter) => AXES.indexOf(letter as Axis))
          const o: Orientation = { length: edges[own[0]!]!, width: edges[own[1]!]!, height: edges[own[2]!]!, orientationCode: `${perm}:${s0}${s1}${s2}` }
          if (row.shape === 'cylinder') o.cylinderAxis = AXES[perm.indexOf('z')]!
          result.push(o)
        }
  }
  return result
}

/** Every orientation the row may take, in enumeration order. */
export function orientations_of(row: CargoRow): Orientation[] {
  if (row.massCenter) return signedOrientations(row)
  const { length: l, width: w, height: h } = row
  if (row.shape === 'cylinder') {
    const standing: Orientation = { length: l, width: l, height: h, cylinderAxis: 'z' }
    if (!isRoll(row) || effectiveRotation(row) !== 'all') return [standing]
    return [standing, { length: h, width: l, height: l, cylinderAxis: 'x' }, { length: l, width: h, height: l, cylinderAxis: 'y' }]
  }
  const arrangements: [number, number, number][] =
    effectiveRotation(row) === 'horizontal'
      ? [[l, w, h], [w, l, h]]
      : [[l, w, h], [w, l, h], [l, h, w], [h, l, w], [w, h, l], [h, w, l]]
  const result: Orientation[] = []
  for (const [length, width, height] of arrangements) {
    if (!result.some((o) => o.length === length && o.width === width && o.height === height)) result.push({ length, width, height })
  }
  return result
}

/** Whether the placement matches one orientation exactly (extents, and axis or code where they matter). */
export function orientationMatches(row: CargoRow, orientations: readonly Orientation[], placement: Box & Pick<Placement, 'orientationCode'>): boolean {
  const axis = cylinderAxisOf(placement)
  const code = row.massCenter ? orientationCodeOf(placement) : undefined
  return orientations.some(
    (o) =>
      o.length === placement.length &&
      o.width === placement.width &&
      o.height === placement.height &&
      (row.shape !== 'cylinder' || o.cylinderAxis === axis) &&
      (code === undefined || o.orientationCode === code),
  )
}

export function orientation_allowed(row: CargoRow, placement: Box & Pick<Placement, 'orientationCode'>): boolean {
  return orientationMatches(row, orientations_of(row), placement)
}

/** The unit's centre of gravity in the container frame. */
export function oriented_mass_center(row: CargoRow, placement: Box & Pick<Placement, 'orientationCode'>): Vec3 {
  const p = placement
  const mc = row.massCenter
  const parsed = mc ? parseOrientationCode(p.orientationCode) : null
  if (!mc || !parsed) return { x: p.x + p.length / 2, y: p.y + p.width / 2, z: p.z + p.height / 2 }
  const edges = [row.length, row.width, row.height]
  const own = [mc.x, mc.y, mc.z]
  const offset = parsed.axes.map((a, k) => (parsed.signs[k] === -1 ? edges[a]! - own[a]! : own[a]!))
  return { x: p.x + offset[0]!, y: p.y + offset[1]!, z: p.z + offset[2]! }
}

/** The two boxes are apart: one above the other, or separated sideways by at least the gap. */
export function boxesApart(a: Box, b: Box, gap: number): boolean {
  return (
    a.z >= b.z + b.height - T ||
    a.z + a.height <= b.z + T ||
    a.x >= b.x + b.length + gap - T ||
    a.x + a.length + gap <= b.x + T ||
    a.y >= b.y + b.width + gap - T ||
    a.y + a.width + gap <= b.y + T
  )
}

/** The extents of a box along one axis: start and length. */
function span(b: Box, axis: Axis): [number, number] {
  return axis === 'x' ? [b.x, b.length] : axis === 'y' ? [b.y, b.width] : [b.z, b.height]
}

/** Cross axes of a cylinder axis: the horizontal one first. */
function crossAxes(axis: Axis): [Axis, Axis] {
  return axis === 'z' ? ['x', 'y'] : axis === 'x' ? ['y', 'z'] : ['x', 'z']
}

function centreOn(b: Box, axis: Axis): number {
  const [start, length] = span(b, axis)
  return start + length / 2
}

/** Whether two placed units overlap, counting the side gap between units standing side by side. */
export function collides(a: Box, rowA: CargoRow, b: Box, rowB: CargoRow, gap: number = 0): boolean {
  if (boxesApart(a, b, gap)) return false
  const aCylinder = rowA.shape === 'cylinder'
  const bCylinder = rowB.shape === 'cylinder'
  if (!aCylinder && !bCylinder) return true
  const axis = aCylinder ? cylinderAxisOf(a) : cylinderAxisOf(b)
  if (aCylinder && bCylinder && cylinderAxisOf(b) !== axis) return true
  const lying = axis !== 'z'
  const along = lying ? gap : 0
  const [aStart, aLength] = span(a, axis)
  const [bStart, bLength] = span(b, axis)
  if (aStart >= bStart + bLength + along - T || aStart + aLength + along <= bStart + T) return false
  const [h, v] = crossAxes(axis)
  if (aCylinder && bCylinder) {
    const radii = span(a, h)[1] / 2 + span(b, h)[1] / 2
    const dh = Math.abs(centreOn(a, h) - centreOn(b, h))
    const dv = Math.abs(centreOn(a, v) - centreOn(b, v))
    if (!lying) return Math.hypot(dh, dv) < radii + gap - T
    return Math.hypot(Math.max(0, dh - gap), dv) < radii - T
  }
  const [cylinder, box] = aCylinder ? [a, b] : [b, a]
  const radius = span(cylinder, h)[1] / 2
  const ch = centreOn(cylinder, h)
  const cv = centreOn(cylinder, v)
  const [bh, bhLength] = span(box, h)
  const [bv, bvLength] = span(box, v)
  const widen = lying ? gap : 0
  const allowance = lying ? 0 : gap
  const nh = Math.max(bh - widen - ch, 0, ch - (bh + bhLength + widen))
  const nv = Math.max(bv - cv, 0, cv - (bv + bvLength))
  return Math.hypot(nh, nv) < radius + allowance - T
}

/** Whether s carries u fully: stackable, its top at u's bottom, and u's footprint inside its own. */
export function fullySupports(u: Box, rowU: CargoRow, s: Box, rowS: CargoRow): boolean {
  if (!rowS.stackable || Math.abs(s.z + s.height - u.z) > T) return false
  if (rowS.shape === 'box') {
    return s.x <= u.x + T && s.x + s.length >= u.x + u.length - T && s.y <= u.y + T && s.y + s.width >= u.y + u.width - T
  }
  if (cylinderAxisOf(s) !== 'z') return false
  const radius = s.length / 2
  const cx = s.x + s.length / 2
  const cy = s.y + s.width / 2
  if (rowU.shape === 'cylinder' && cylinderAxisOf(u) === 'z') {
    return Math.hypot(u.x + u.length / 2 - cx, u.y + u.width / 2 - cy) + u.length / 2 <= radius + T
  }
  const reach = radius + T
  for (const x of [u.x, u.x + u.length])
    for (const y of [u.y, u.y + u.width]) if (Math.hypot(x - cx, y - cy) > reach) return false
  return true
}

/** A lying roll may rest in the cradle of two lying rolls on its axis. */
export function cradles(rowU: CargoRow, u: Box): boolean {
  return isRoll(rowU) && cylinderAxisOf(u) !== 'z'
}

/**
 * The side of u on which s may cradle it: -1 or +1 along the horizontal cross axis, 0 when s is no cradle
 * candidate. Call only when `cradles(rowU, u)`.
 */
export function cradleSide(u: Box, s: Box, rowS: CargoRow): -1 | 0 | 1 {
  const axis = cylinderAxisOf(u)
  if (!rowS.stackable || !isRoll(rowS) || cylinderAxisOf(s) !== axis) return 0
  const [uStart, uLength] = span(u, axis)
  const [sStart, sLength] = span(s, axis)
  if (sStart > uStart + T || sStart + sLength < uStart + uLength - T) return 0
  const uz = u.z + u.height / 2
  const sz = s.z + s.height / 2
  if (!(sz < uz - T)) return 0
  const h = axis === 'x' ? 'y' : 'x'
  const dh = centreOn(s, h) - centreOn(u, h)
  if (Math.abs(Math.hypot(dh, sz - uz) - (u.height / 2 + s.height / 2)) >= ROLL_TOUCH_TOLERANCE) return 0
  return dh < -T ? -1 : dh > T ? 1 : 0
}

/** Units that never have supporters: on the floor, or bound to it. */
export function needsNoSupporter(u: Box, rowU: CargoRow): boolean {
  return u.z < T || rowU.floorOnly
}

/** The 0, 1 or 2 placements that carry u: the first full supporter, else a cradle of two rolls. */
export function supporters_of<P extends Box & Pick<Placement, 'cargoId'>>(u: Box, rowU: CargoRow, others: readonly P[], rows: RowLookup): P[] {
  if (needsNoSupporter(u, rowU)) return []
  for (const s of others) {
    if (s === u) continue
    const rowS = rows.get(s.cargoId)
    if (rowS && fullySupports(u, rowU, s, rowS)) return [s]
  }
  if (!cradles(rowU, u)) return []
  let low: P | undefined
  let high: P | undefined
  for (const s of others) {
    if (s === u) continue
    const rowS = rows.get(s.cargoId)
    if (!rowS) continue
    const side = cradleSide(u, s, rowS)
    if (side === -1 && !low) low = s
    if (side === 1 && !high) high = s
    if (low && high) return [low, high]
  }
  return []
}

export function is_supported(u: Box, rowU: CargoRow, others: readonly (Box & Pick<Placement, 'cargoId'>)[], rows: RowLookup): boolean {
  return u.z < T || supporters_of(u, rowU, others, rows).length > 0
}

export interface ContainerFigures {
  /** m³ */
  volume: number
  /** % of the body's inner volume */
  fill: number
  /** kg, unknown masses counted 0 */
  mass: number
  /** placements of rows of unknown weight */
  unknown: number
  center: Vec3 | null
  /** % of payload, null while a mass is unknown */
  weightFill: number | null
}

export function container_figures(project: Project, placements: readonly Placement[], containerIndex?: number): ContainerFigures {
  const body = container_body(project, containerIndex ?? placements[0]?.container ?? 0)
  const rows = rowsById(project.cargo)
  let volume = 0
  let mass = 0
  let unknown = 0
  const moment = { x: 0, y: 0, z: 0 }
  for (const p of placements) {
    const row = rows.get(p.cargoId)
    if (!row) continue
    volume += unit_volume(row)
    const m = unit_mass(row)
    mass += m
    if (row.weight === null) unknown += 1
    const c = oriented_mass_center(row, p)
    moment.x += m * c.x
    moment.y += m * c.y
    moment.z += m * c.z
  }
  const inner = (body.length * body.width * body.height) / 1_000_000
  const center = unknown === 0 && mass > 0 && placements.length > 0 ? { x: moment.x / mass, y: moment.y / mass, z: moment.z / mass } : null
  return {
    volume,
    fill: (100 * volume) / inner,
    mass,
    unknown,
    center,
    weightFill: unknown === 0 ? (100 * mass) / body.payload : null,
  }
}
