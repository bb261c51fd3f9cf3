// Candidate corner positions of the general packer: the wall and neighbour edges combined into a floor grid,
// the tops of stackable units, rings around standing cylinders and the cradles between two lying rolls.
// `candidate_positions` builds the whole ordered list; the packer walks the same positions lazily
// (candidateSource.ts) and relies on the pieces exported here to produce them identically.

import type { Orientation, RowLookup } from '../core/geometry'
import { TOLERANCE as T } from '../core/limits'
import type { CargoRow, Equipment, Placement, Vec3 } from '../core/model'
import { cylinderAxisOf, isRoll } from '../core/readings'

const RING_STEPS = 12

/** The x and y values of the floor grid, in insertion order without repeats, before any bounds test. */
export function axis_values(
  o: Orientation,
  body: Equipment,
  placements: readonly Placement[],
  wall: number,
  door: number,
  straight: boolean,
): { xs: number[]; ys: number[] } {
  const xs = new UniqueList()
  const ys = new UniqueList()
  xs.add(wall)
  xs.add(body.length - wall - o.length)
  ys.add(wall)
  ys.add(body.width - wall - o.width)
  if (straight) {
    ys.add((body.width - body.doorWidth) / 2 + door)
    ys.add((body.width + body.doorWidth) / 2 - door - o.width)
  }
  const gap = body.gap
  for (const p of placements) {
    xs.add(p.x + p.length + gap)
    xs.add(p.x - o.length - gap)
    ys.add(p.y + p.width + gap)
    ys.add(p.y - o.width - gap)
  }
  return { xs: xs.values, ys: ys.values }
}

class UniqueList {
  readonly values: number[] = []
  private readonly seen = new Set<number>()
  add(v: number): void {
    if (this.seen.has(v)) return
    this.seen.add(v)
    this.values.push(v)
  }
}

/** Grid values along one axis that keep the unit within the body's extent: candidates past either wall are dropped before any further check. */
export function grid_axis_filter(values: readonly number[], size: number, extent: number): number[] {
  return values.filter((v) => v >= -T && v + size <= extent + T)
}

/** Whether the unit at the corner stays inside the body within the tolerance. */
export function inside_body(x: number, y: number, z: number, o: Orientation, body: Equipment): boolean {
  return !(x < -T || y < -T || z < -T || x + o.length > body.length + T || y + o.width > body.width + T || z + o.height > body.height + T)
}

/** Two positions are one when their coordinates agree to the nearest thousandth of a cm. */
export function position_key(x: number, y: number, z: number): string {
  return `${Math.round(x * 1000)},${Math.round(y * 1000)},${Math.round(z * 1000)}`
}

/** The rounded key of one coordinate; positions agree when all three agree. */
export function coordinate_key(v: number): number {
  // Adding 0 turns a rounded -0 into 0, as the text key does.
  return Math.round(v * 1000) + 0
}

/** The list order: by level (z, only when sorting by level), then x, then z, then y. */
export function compare_positions(a: Vec3, b: Vec3, byLevel: boolean): number {
  if (byLevel && a.z !== b.z) return a.z - b.z
  if (a.x !== b.x) return a.x - b.x
  if (a.z !== b.z) return a.z - b.z
  return a.y - b.y
}

function standingCylinder(row: CargoRow, axis: string | undefined): boolean {
  return row.shape === 'cylinder' && (axis ?? 'z') === 'z'
}

/** The positions a placed unit p offers: the four corners on its top, then the twelve around it. */
export function unit_positions(o: Orientation, row: CargoRow, body: Equipment, p: Placement, rowP: CargoRow, visit: (x: number, y: number, z: number) => void): void {
  const { length: l, width: w } = o
  if (rowP.stackable && !row.floorOnly) {
    const top = p.z + p.height
    visit(p.x, p.y, top)
    visit(p.x + p.length - l, p.y, top)
    visit(p.x, p.y + p.width - w, top)
    visit(p.x + p.length - l, p.y + p.width - w, top)
  }
  if (standingCylinder(row, o.cylinderAxis) && standingCylinder(rowP, cylinderAxisOf(p))) {
    const cx = p.x + p.length / 2
    const cy = p.y + p.width / 2
    const distance = (p.length + l) / 2 + body.gap
    for (let k = 0; k < RING_STEPS; k++) {
      const angle = (k * 30 * Math.PI) / 180
      visit(cx + distance * Math.cos(angle) - l / 2, cy + distance * Math.sin(angle) - w / 2, p.z)
    }
  }
}

/**
 * Visits the positions that come before the floor grid, in the order they are generated: the roll cradles,
 * then for each placed unit the four corners on its top and the twelve positions around it.
 */
export function for_each_extra_position(
  o: Orientation,
  row: CargoRow,
  body: Equipment,
  placements: readonly Placement[],
  rows: RowLookup,
  visit: (x: number, y: number, z: number) => void,
): void {
  for (const c of roll_cradle_positions(o, row, placements, rows)) visit(c.x, c.y, c.z)
  for (const p of placements) {
    const rowP = rows.get(p.cargoId)
    if (rowP) unit_positions(o, row, body, p, rowP, visit)
  }
}

/** The ordered candidate positions of one orientation in one container. */
export function candidate_positions(
  o: Orientation,
  row: CargoRow,
  body: Equipment,
  placements: readonly Placement[],
  rows: RowLookup,
  sortByLevel: boolean,
  wall: number,
  door: number,
  straight: boolean,
): Vec3[] {
  const list: Vec3[] = []
  for_each_extra_position(o, row, body, placements, rows, (x, y, z) => list.push({ x, y, z }))
  const { xs, ys } = axis_values(o, body, placements, wall, door, straight)
  const gridYs = grid_axis_filter(ys, o.width, body.width)
  for (const x of grid_axis_filter(xs, o.length, body.length)) for (const y of gridYs) list.push({ x, y, z: 0 })
  const seen = new Set<string>()
  const kept = list.filter((p) => {
    if (!inside_body(p.x, p.y, p.z, o, body)) return false
    const key = position_key(p.x, p.y, p.z)
    if (seen.has(key)) return false
    seen.add(key)
    return true
  })
  return kept
    .map((p, i) => ({ p, i }))
    .sort((a, b) => compare_positions(a.p, b.p, sortByLevel) || a.i - b.i)
    .map(({ p }) => p)
}

/** Along-axis start and extent, cross-axis start and extent of a lying unit. */
function lyingSpans(b: Pick<Placement, 'x' | 'y' | 'length' | 'width'>, axis: 'x' | 'y') {
  return axis === 'x' ? { a: b.x, s: b.length, b: b.y, sb: b.width } : { a: b.y, s: b.width, b: b.x, sb: b.length }
}

/** The roll axis of an orientation that can rest in a cradle, or undefined. */
export function cradle_axis(o: Orientation, row: CargoRow): 'x' | 'y' | undefined {
  const axis = o.cylinderAxis
  return isRoll(row) && !row.floorOnly && (axis === 'x' || axis === 'y') ? axis : undefined
}

/** Whether placed unit p can be one side of a cradle for a roll of the orientation: a stackable roll on the same axis, at least as long. */
export function cradle_bed(o: Orientation, axis: 'x' | 'y', p: Placement, rowP: CargoRow | undefined): boolean {
  if (!rowP || !rowP.stackable || !isRoll(rowP) || cylinderAxisOf(p) !== axis) return false
  return lyingSpans(p, axis).s >= (axis === 'x' ? o.length : o.width) - T
}

/** The cradle positions above the pair of beds d and e, in their order. */
export function cradle_pair_positions(o: Orientation, row: CargoRow, axis: 'x' | 'y', d: Placement, e: Placement, visit: (x: number, y: number, z: number) => void): void {
  const s = axis === 'x' ? o.length : o.width
  const across = axis === 'x' ? o.width : o.length
  const r = row.length / 2
  const ds = lyingSpans(d, axis)
  const es = lyingSpans(e, axis)
  const a0 = Math.max(ds.a, es.a)
  const a1 = Math.min(ds.a + ds.s, es.a + es.s) - s
  if (a0 > a1 + T) return
  const dB = ds.b + ds.sb / 2
  const dz = d.z + d.height / 2
  const eB = es.b + es.sb / 2
  const ez = e.z + e.height / 2
  const distance = Math.hypot(eB - dB, ez - dz)
  const rd = r + d.height / 2
  const re = r + e.height / 2
  if (distance < T || distance > rd + re + T || distance < Math.abs(rd - re) - T) return
  const q = (rd * rd - re * re + distance * distance) / (2 * distance)
  const k = Math.sqrt(Math.max(0, rd * rd - q * q))
  const uB = (eB - dB) / distance
  const uz = (ez - dz) / distance
  for (const sigma of [-1, 1]) {
    const pointB = dB + q * uB - sigma * k * uz
    const pointZ = dz + q * uz + sigma * k * uB
    if (!(pointZ > Math.max(dz, ez) + T)) continue
    const cornerB = pointB - across / 2
    const cornerZ = pointZ - o.height / 2
    for (const start of [a0, a1]) {
      if (axis === 'x') visit(start, cornerB, cornerZ)
      else visit(cornerB, start, cornerZ)
    }
  }
}

/** Positions where a lying roll rests in the cradle of two lying rolls of its axis. */
export function roll_cradle_positions(o: Orientation, row: CargoRow, placements: readonly Placement[], rows: RowLookup): Vec3[] {
  const axis = cradle_axis(o, row)
  if (!axis) return []
  const beds = placements.filter((p) => cradle_bed(o, axis, p, rows.get(p.cargoId)))
  const result: Vec3[] = []
  for (let i = 0; i < beds.length; i++) {
    for (let j = i + 1; j < beds.length; j++) cradle_pair_positions(o, row, axis, beds[i]!, beds[j]!, (x, y, z) => result.push({ x, y, z }))
  }
  return result
}
