// One container's placements prepared for checking: rows resolved, a footprint grid for neighbour queries,
// and the supporters of every unit found once. The plan check, the pinned-layout check, the checked move and
// the sequence builders share it, so that each pair of units is compared in constant time and only when near.

import { boxesApart, collides, cradles, cradleSide, fullySupports, needsNoSupporter, type RowLookup } from './geometry'
import { ROLL_TOUCH_TOLERANCE, TOLERANCE as T } from './limits'
import type { CargoRow, Placement } from './model'
import { cylinderAxisOf, effectiveUnloadOrder, hasTopLoadLimit, hasUnloadOrder, isRoll } from './readings'
import { FootprintGrid } from './spatialGrid'
import { VolumeGrid } from './volumeGrid'

// Supporters and cradles lie within the roll touching tolerance of a unit's footprint.
const SUPPORT_REACH = 2 * ROLL_TOUCH_TOLERANCE

export class ContainerLayout {
  readonly rows: (CargoRow | undefined)[]
  readonly orders: number[]
  readonly widestGap: number
  private readonly volume: VolumeGrid
  private footprints: FootprintGrid | undefined
  private readonly supporterCache: (number[] | undefined)[]

  constructor(
    readonly placements: readonly Placement[],
    rowLookup: RowLookup,
    /** The widest side gap that queries must reach. */
    gap: number,
  ) {
    this.rows = placements.map((p) => rowLookup.get(p.cargoId))
    this.orders = this.rows.map((r) => (r ? effectiveUnloadOrder(r) : 100))
    this.widestGap = Math.max(Number.isFinite(gap) ? gap : 0, 0)
    // Every relation a neighbour is asked for (a clash, a supporter, a cradle, rolls touching) needs the two
    // units within the roll touching tolerance in height, so the neighbours come from a grid in three axes.
    this.volume = new VolumeGrid(placements, this.widestGap + SUPPORT_REACH, SUPPORT_REACH)
    this.supporterCache = new Array(placements.length)
  }

  /** The grid over the floor plan alone, for the queries along a whole lane; made on first use. */
  get grid(): FootprintGrid {
    this.footprints ??= new FootprintGrid(this.placements, this.widestGap + SUPPORT_REACH)
    return this.footprints
  }

  get size(): number {
    return this.placements.length
  }

  /** Whether every placement's row exists. */
  allRowsKnown(): boolean {
    return this.rows.every((r) => r !== undefined)
  }

  /** The units that may come within the widest gap of unit i in plan and touch it in height, i itself left out. */
  neighbours(i: number): number[] {
    const found = this.volume.near(this.placements[i]!)
    const self = found.indexOf(i)
    if (self >= 0) found.splice(self, 1)
    return found
  }

  /**
   * Supporters of unit i among all the others, as `supporters_of` finds them in list order: the first full
   * supporter, else the first cradle roll on each side. Indices, cached.
   */
  supporters(i: number): number[] {
    const cached = this.supporterCache[i]
    if (cached) return cached
    const result = this.findSupporters(i, () => true)
    this.supporterCache[i] = result
    return result
  }

  /** Whether unit i stands on the floor or is carried by units that `accept` admits. */
  supportedAmong(i: number, accept: (j: number) => boolean): boolean {
    return this.placements[i]!.z < T || this.findSupporters(i, accept).length > 0
  }

  /** Number of full supporters of unit i among all the others. */
  fullSupporterCount(i: number): { count: number; first: number } {
    const u = this.placements[i]!
    const rowU = this.rows[i]
    let count = 0
    let first = -1
    if (!rowU || needsNoSupporter(u, rowU)) return { count, first }
    for (const j of this.neighbours(i)) {
      const rowS = this.rows[j]
      if (rowS && fullySupports(u, rowU, this.placements[j]!, rowS)) {
        count += 1
        if (first < 0 || j < first) first = j
      }
    }
    return { count, first }
  }

  private findSupporters(i: number, accept: (j: number) => boolean): number[] {
    const u = this.placements[i]!
    const rowU = this.rows[i]
    if (!rowU || needsNoSupporter(u, rowU)) return []
    let full = -1
    let low = -1
    let high = -1
    const cradled = cradles(rowU, u)
    for (const j of this.neighbours(i)) {
      const rowS = this.rows[j]
      if (!rowS || !accept(j)) continue
      const s = this.placements[j]!
      if (fullySupports(u, rowU, s, rowS)) {
        if (full < 0 || j < full) full = j
      } else if (cradled) {
        const side = cradleSide(u, s, rowS)
        if (side === -1 && (low < 0 || j < low)) low = j
        if (side === 1 && (high < 0 || j < high)) high = j
      }
    }
    if (full >= 0) return [full]
    return low >= 0 && high >= 0 ? [low, high] : []
  }

  /** Units resting on each unit directly (the reverse of the supporter links). */
  children(): number[][] {
    const result: number[][] = this.placements.map(() => [])
    for (let i = 0; i < this.size; i++) for (const s of this.supporters(i)) result[s]!.push(i)
    return result
  }

  anyOrderSet(): boolean {
    return this.rows.some((r) => r !== undefined && hasUnloadOrder(r))
  }

  anyTopLoadLimit(): boolean {
    return this.rows.some((r) => r !== undefined && hasTopLoadLimit(r))
  }

  ordersDiffer(): boolean {
    return this.orders.some((o) => o !== this.orders[0])
  }

  /** Rolls i and j touch without a side gap when one cradles the other. */
  cradleContact(i: number, j: number): boolean {
    const a = this.placements[i]!
    const b = this.placements[j]!
    const rowA = this.rows[i]
    const rowB = this.rows[j]
    if (!rowA || !rowB || !rollsTouch(a, rowA, b, rowB)) return false
    if (a.z + a.height / 2 > b.z + b.height / 2) return this.supporters(i).includes(j)
    return this.supporters(j).includes(i)
  }
}

/** Two rolls lying along the same horizontal axis whose circles touch. */
export function rollsTouch(a: Placement, rowA: CargoRow, b: Placement, rowB: CargoRow): boolean {
  if (!isRoll(rowA) || !isRoll(rowB)) return false
  const axis = cylinderAxisOf(a)
  if (axis === 'z' || cylinderAxisOf(b) !== axis) return false
  const dh = axis === 'x' ? a.y + a.width / 2 - (b.y + b.width / 2) : a.x + a.length / 2 - (b.x + b.length / 2)
  const dv = a.z + a.height / 2 - (b.z + b.height / 2)
  return Math.abs(Math.hypot(dh, dv) - (a.height / 2 + b.height / 2)) < ROLL_TOUCH_TOLERANCE
}

/** One lies entirely above the other: no side gap between them. */
export function stacked(p: Placement, q: Placement): boolean {
  return q.z + q.height <= p.z + T || p.z + p.height <= q.z + T
}

/** Two units in one lane (overlapping across and in height) where the one unloaded first stands deeper. */
export function blocksByOrder(p: Placement, orderP: number, q: Placement, orderQ: number): boolean {
  if (orderP === orderQ) return false
  const yOverlap = Math.min(p.y + p.width, q.y + q.width) - Math.max(p.y, q.y)
  const zOverlap = Math.min(p.z + p.height, q.z + q.height) - Math.max(p.z, q.z)
  if (!(yOverlap > T && zOverlap > T)) return false
  return (orderP < orderQ && q.x >= p.x + p.length - T) || (orderQ < orderP && p.x >= q.x + q.length - T)
}

/** Each pair of the layout that collides, with the gap rule of the caller. */
export function forEachCollidingPair(layout: ContainerLayout, gapOf: (i: number, j: number) => number, visit: (i: number, j: number) => void): void {
  for (let i = 0; i < layout.size; i++) {
    const p = layout.placements[i]!
    const rowP = layout.rows[i]
    for (const j of layout.neighbours(i)) {
      if (j < i) continue
      const q = layout.placements[j]!
      const rowQ = layout.rows[j]
      if (!rowP || !rowQ) {
        visit(i, j)
        continue
      }
      // The widest gap first: most neighbours are apart even then, and the pair's own gap is dearer to find.
      if (boxesApart(p, q, layout.widestGap)) continue
      const gap = gapOf(i, j)
      if (!boxesApart(p, q, gap) && collides(p, rowP, q, rowQ, gap)) visit(i, j)
    }
  }
}

/**
 * Each pair of the layout that blocks the other by unload order; nothing when all orders are equal. Only
 * units that share a lane (overlap across and in height) can block each other, so the pairs come from a grid
 * over the door face instead of from every pair of the container.
 */
export function forEachOrderBlockingPair(layout: ContainerLayout, visit: (i: number, j: number) => void): void {
  if (!layout.ordersDiffer()) return
  const { placements, orders } = layout
  const faces = placements.map((p) => ({ x: p.y, y: p.z, z: 0, length: p.width, width: p.height, height: 0 }))
  const lanes = new FootprintGrid(faces, 0)
  for (let i = 0; i < layout.size; i++) {
    const p = placements[i]!
    const order = orders[i]!
    for (const j of lanes.near(faces[i]!)) if (j > i && blocksByOrder(p, order, placements[j]!, orders[j]!)) visit(i, j)
  }
}
