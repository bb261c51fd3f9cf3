// The candidate positions of one orientation in one container, kept up to date as units are added and
// walked in list order by the packer. The floor grid is the product of the x and y values and grows as the
// square of the units, so it is never built: each x row keeps the ranges of y that no placed unit certainly
// blocks, and a new unit only narrows the rows it reaches. The positions before the grid (tops, rings,
// cradles) are kept sorted, with the repeat rule of the full list: the first generated position stays.

import { fullySupports, type Orientation, type RowLookup } from '../core/geometry'
import { TOLERANCE as T } from '../core/limits'
import type { CargoRow, Equipment, Placement, Vec3 } from '../core/model'
import { cylinderAxisOf } from '../core/readings'
import { FootprintGrid } from '../core/spatialGrid'
import { FreeRectangles } from './freeRectangles'
import { compare_positions, coordinate_key, cradle_axis, cradle_bed, cradle_pair_positions, inside_body, position_key, unit_positions } from './candidates'

/** Room left around every certain-collision interval, far above the rounding error of the tests it stands for. */
const EPS = 1e-6
/** Positions whose z rounds to 1/1000 cm or less belong to the floor phase of a walk by level. */
const FLOOR_KEY_LIMIT = 1
/** The smallest z of a position whose rounded z is above FLOOR_KEY_LIMIT, with room to spare. */
export const ABOVE_FLOOR_MIN_Z = 0.0014
/**
 * A box floor unit surely blocks a box standing on the floor beside it when both rise above this height; the
 * free floor rectangles count only such units, and serve only such boxes.
 */
const FLOOR_OBSTACLE_TOP = 2 * T + 2 * EPS
/** How far a box's corner may reach past a free rectangle: the overlap the tolerance allows, with room. */
const FREE_FLOOR_SLACK = T + 3 * EPS
/** Footprints in the floor index are widened a little so that touching units are found. */
const QUERY_PAD = 0.01

export interface CandidateSettings {
  body: Equipment
  rows: RowLookup
  wall: number
  door: number
  straight: boolean
  byLevel: boolean
}

/** Counts of the work done, for the benchmark. */
export interface PackCounters {
  generated: number
  tested: number
}

/** One container's placements with a floor-plan index and the candidates of the orientations in use. */
export class ContainerPlacements {
  readonly list: Placement[] = []
  private index: FootprintGrid | undefined
  private readonly candidateCache = new Map<string, OrientationCandidates>()

  /** The floor left free by the box units standing on it. */
  readonly freeFloor: FreeRectangles
  /** Grows with every unit added. */
  version = 0

  constructor(
    private readonly settings: CandidateSettings,
    private readonly counters: PackCounters,
  ) {
    this.freeFloor = new FreeRectangles(settings.body.length, settings.body.width)
  }

  add(p: Placement): void {
    this.list.push(p)
    this.version += 1
    this.index = undefined
    const row = this.settings.rows.get(p.cargoId)
    if (row?.shape === 'box' && p.z < T && p.z + p.height > FLOOR_OBSTACLE_TOP) this.freeFloor.occupy(p.x, p.y, p.x + p.length, p.y + p.width)
    for (const c of this.candidateCache.values()) c.placed(p, this.list.length - 1)
  }

  /** Forgets the kept candidates, when the orientations in use change. */
  dropCandidates(): void {
    this.candidateCache.clear()
  }

  /** The placements whose footprint may overlap the rectangle. */
  near(x0: number, y0: number, x1: number, y1: number): Placement[] {
    if (this.list.length === 0) return []
    if (!this.index) this.index = new FootprintGrid(this.list, QUERY_PAD)
    return this.index.collect(x0, y0, x1, y1).map((i) => this.list[i]!)
  }

  candidates(o: Orientation, row: CargoRow): OrientationCandidates {
    const key = `${row.shape}|${row.cylinderKind ?? ''}|${row.floorOnly}|${o.length}|${o.width}|${o.height}|${o.cylinderAxis ?? ''}`
    let found = this.candidateCache.get(key)
    if (!found) {
      found = new OrientationCandidates(o, row, this, this.settings, this.counters)
      this.candidateCache.set(key, found)
    }
    return found
  }
}

/**
 * The corner y values (open interval) at which a unit of orientation o at corner x on the floor surely
 * collides with q even without any side gap, or null when that cannot be told without the exact test.
 */
function certainBlock(x: number, o: Orientation, row: CargoRow, q: Placement, rowQ: CargoRow): [number, number] | null {
  const { length: l, width: w, height: h } = o
  if (!(x < q.x + q.length - T - EPS && x + l > q.x + T + EPS)) return null
  if (!(q.z + q.height > T + EPS && h > q.z + T + EPS)) return null
  const overlap: [number, number] = [q.y - w + T + EPS, q.y + q.width - T - EPS]
  const unitCylinder = row.shape === 'cylinder'
  const otherCylinder = rowQ.shape === 'cylinder'
  if (!unitCylinder && !otherCylinder) return overlap
  const unitAxis = o.cylinderAxis ?? 'z'
  const otherAxis = cylinderAxisOf(q)
  if (unitCylinder && otherCylinder) {
    if (unitAxis !== otherAxis) return overlap
    if (unitAxis !== 'z') return null
    const reach = l / 2 + q.length / 2 - T - EPS
    const dx = Math.abs(x + l / 2 - (q.x + q.length / 2))
    if (!(dx < reach)) return null
    const half = Math.sqrt(reach * reach - dx * dx) - EPS
    if (!(half > 0)) return null
    const centre = q.y + q.width / 2 - w / 2
    return [centre - half, centre + half]
  }
  // One cylinder and one box: the pair surely meets when the cylinder's centre lies within the box's extent
  // on the cross axes other than y.
  const axis = unitCylinder ? unitAxis : otherAxis
  const cylinder = unitCylinder ? { x, z: 0, length: l, height: h } : q
  const box = unitCylinder ? q : { x, z: 0, length: l, height: h }
  const cx = cylinder.x + cylinder.length / 2
  const cz = cylinder.z + cylinder.height / 2
  const xInside = cx > box.x + EPS && cx < box.x + box.length - EPS
  const zInside = cz > box.z + EPS && cz < box.z + box.height - EPS
  if (axis === 'z') return xInside ? overlap : null
  if (axis === 'x') return zInside ? overlap : null
  return xInside && zInside ? overlap : null
}

/** Index of the first value not below v. */
function lowerBound(sorted: readonly number[], v: number): number {
  let lo = 0
  let hi = sorted.length
  while (lo < hi) {
    const mid = (lo + hi) >> 1
    if (sorted[mid]! < v) lo = mid + 1
    else hi = mid
  }
  return lo
}

/**
 * The grid values along one axis: exact repeats and values that leave the body dropped, then rounded repeats
 * (the first stays), then values no position within the wall clearance can take (the bounds of
 * `within_bounds`, written the same way), kept ascending.
 */
class AxisValues {
  readonly sorted: number[] = []
  private readonly exact = new Set<number>()
  private readonly keys = new Set<number>()

  constructor(
    private readonly size: number,
    private readonly extent: number,
    private readonly wall: number,
  ) {}

  add(v: number): void {
    if (this.exact.has(v)) return
    this.exact.add(v)
    if (!(v >= -T && v + this.size <= this.extent + T)) return
    const key = coordinate_key(v)
    if (this.keys.has(key)) return
    this.keys.add(key)
    const end = v + this.size
    if (!(v >= this.wall - T && end <= this.extent - this.wall + T && v >= -T && end <= this.extent + T)) return
    this.sorted.splice(lowerBound(this.sorted, v), 0, v)
  }
}

/** A position before the grid. */
export interface Extra extends Vec3 {
  /** Its place in the generation order, which decides between repeats: the first generated stays. */
  rank: number
  /** It meets a placed unit even without a side gap, or no unit can ever carry it: no later unit changes that. */
  blocked?: boolean
  /** No placed unit carries it; only a unit whose top reaches it can change that. */
  unsupported?: boolean
}

/**
 * Test results of one cargo row's candidates for one state of the container. Candidates that failed never
 * change a walk's choice, so later walks pass over them: the leading failed positions of each extras list,
 * and grid rows whose every free position failed.
 */
export class WalkMemo {
  readonly results = new Map<number, boolean>()
  /** Index of the first floor extra and the first above extra not known to fail. */
  floorStart = 0
  aboveStart = 0
  readonly deadRows = new Set<number>()

  constructor(readonly version: number) {}
}

/** Generation order: the cradles of bed pairs (i, j), then the positions each unit i offers. */
function rankOf(kind: 0 | 1, i: number, j: number, sub: number): number {
  return ((kind * 4096 + i) * 4096 + j) * 64 + sub
}

export class OrientationCandidates {
  private readonly xValues: AxisValues
  private readonly yValues: AxisValues
  /** Free y ranges by row x: closed ranges [a0, b0, a1, b1, ...] that no placed unit certainly blocks. */
  private readonly free = new Map<number, number[]>()
  /** Positions before the grid whose rounded z is at most 1/1000 (all of them when not walking by level), sorted. */
  readonly floorExtras: Extra[] = []
  /** The other positions before the grid, sorted; only those up to a rounded z are built, when a walk needs them. */
  private readonly above: Extra[] = []
  private aboveBuiltKey = FLOOR_KEY_LIMIT
  private readonly extrasByKey = new Map<string, Extra>()
  /** Rounded x,y keys of floor-level extras: the grid position with the same key is a repeat and dropped. */
  readonly excluded = new Set<string>()
  /** Grows with every unit added: candidate ids and test results belong to one version. */
  version = 0
  /** What the walks of one cargo row learnt about the present placements, by row id. */
  private readonly memos = new Map<string, WalkMemo>()
  private readonly cradleAxis: 'x' | 'y' | undefined
  private readonly standsInBody: boolean
  private corners: number[] | null = null
  private cornersVersion = -1

  constructor(
    private readonly o: Orientation,
    private readonly row: CargoRow,
    private readonly container: ContainerPlacements,
    private readonly settings: CandidateSettings,
    private readonly counters: PackCounters,
  ) {
    const { body, wall, door, straight } = settings
    this.xValues = new AxisValues(o.length, body.length, wall)
    this.yValues = new AxisValues(o.width, body.width, wall)
    this.xValues.add(wall)
    this.xValues.add(body.length - wall - o.length)
    this.yValues.add(wall)
    this.yValues.add(body.width - wall - o.width)
    if (straight) {
      this.yValues.add((body.width - body.doorWidth) / 2 + door)
      this.yValues.add((body.width + body.doorWidth) / 2 - door - o.width)
    }
    this.cradleAxis = cradle_axis(o, row)
    // The grid lies at z = 0; it has no positions when the unit is higher than the body.
    this.standsInBody = inside_body(0, 0, 0, { ...o, length: 0, width: 0 }, body)
    container.list.forEach((p, i) => this.placed(p, i))
  }

  /** Grid x values in ascending order. */
  get xs(): readonly number[] {
    return this.standsInBody ? this.xValues.sorted : []
  }

  /** Grid y values in ascending order. */
  get ys(): readonly number[] {
    return this.standsInBody ? this.yValues.sorted : []
  }

  /**
   * The corner x ranges where this unit may stand on the floor at all, or null when any row may hold it (a
   * cylinder, a unit too low to tell, or a floor too fragmented to keep).
   */
  floorCorners(): number[] | null {
    const { o, row } = this
    if (row.shape !== 'box' || !(o.height > FLOOR_OBSTACLE_TOP)) return null
    if (this.cornersVersion !== this.version) {
      this.corners = this.container.freeFloor.cornerRanges(o.length, o.width, FREE_FLOOR_SLACK)
      this.cornersVersion = this.version
    }
    return this.corners
  }

  /** The walk memo of a cargo row for the present placements. */
  memoFor(rowId: string): WalkMemo {
    let memo = this.memos.get(rowId)
    if (!memo || memo.version !== this.version) this.memos.set(rowId, (memo = new WalkMemo(this.version)))
    return memo
  }

  /** The positions above the floor phase (walking by level), built at least up to the given level. */
  aboveUpTo(level: number): Extra[] {
    if (!this.settings.byLevel) return this.above
    const key = level === Infinity ? Infinity : coordinate_key(level)
    if (key > this.aboveBuiltKey) {
      const from = this.aboveBuiltKey
      this.aboveBuiltKey = key
      const accept = (kz: number) => kz > from && kz <= key
      this.container.list.forEach((p, i) => this.offerPositionsOf(p, i, accept))
    }
    return this.above
  }

  /** Takes the container's new unit p, the index-th of its list, into account. */
  placed(p: Placement, index: number): void {
    const { o, row } = this
    const { body, rows } = this.settings
    const rowP = rows.get(p.cargoId)
    const gap = body.gap
    this.version += 1
    this.xValues.add(p.x + p.length + gap)
    this.xValues.add(p.x - o.length - gap)
    this.yValues.add(p.y + p.width + gap)
    this.yValues.add(p.y - o.width - gap)
    if (rowP && this.free.size > 0) {
      const xs = this.xValues.sorted
      for (let r = lowerBound(xs, p.x - o.length - 1); r < xs.length && xs[r]! < p.x + p.length + 1; r++) {
        const ranges = this.free.get(xs[r]!)
        const block = ranges ? certainBlock(xs[r]!, o, row, p, rowP) : null
        if (ranges && block && block[0] < block[1]) this.free.set(xs[r]!, subtract(ranges, block))
      }
    }
    const top = p.z + p.height
    for (const list of [this.floorExtras, this.above]) {
      for (const e of list) {
        if (e.unsupported && Math.abs(top - e.z) <= T + EPS && e.x < p.x + p.length && e.x + o.length > p.x && e.y < p.y + p.width && e.y + o.width > p.y) e.unsupported = false
      }
    }
    const built = this.aboveBuiltKey
    this.offerPositionsOf(p, index, this.settings.byLevel ? (kz) => kz <= built : () => true)
  }

  /** Offers the positions unit p (the index-th) adds to the list: cradles with earlier beds, then its own. */
  private offerPositionsOf(p: Placement, index: number, accept: (kz: number) => boolean): void {
    const { o, row } = this
    const { body, rows } = this.settings
    const rowP = rows.get(p.cargoId)
    const axis = this.cradleAxis
    if (axis && cradle_bed(o, axis, p, rowP)) {
      const list = this.container.list
      for (let k = 0; k < index; k++) {
        const d = list[k]!
        if (!cradle_bed(o, axis, d, rows.get(d.cargoId))) continue
        let sub = 0
        cradle_pair_positions(o, row, axis, d, p, (x, y, z) => {
          const rank = rankOf(0, k, index, sub++)
          if (accept(coordinate_key(z))) this.offer(x, y, z, rank)
        })
      }
    }
    if (rowP) {
      let sub = 0
      const tops = rowP.stackable && !row.floorOnly ? 4 : 0
      const carriedOnlyByP = this.carriedOnlyBy(p, rowP)
      unit_positions(o, row, body, p, rowP, (x, y, z) => {
        const top = sub < tops
        const rank = rankOf(1, index, 0, sub++)
        if (!accept(coordinate_key(z))) return
        const never = top && carriedOnlyByP && !fullySupports({ x, y, z, length: o.length, width: o.width, height: o.height, cylinderAxis: o.cylinderAxis }, row, p, rowP)
        this.offer(x, y, z, rank, never)
      })
    }
  }

  /**
   * Whether a position on p's top that p does not carry can never be carried at all: any other unit carrying
   * it would overlap p at p's height, which no valid layout allows. So for a box p and a unit that needs one
   * carrier, when every extent is well above the tolerance.
   */
  private carriedOnlyBy(p: Placement, rowP: CargoRow): boolean {
    const { o, row } = this
    const size = 3 * T
    return rowP.shape === 'box' && !cradle_axis(o, row) && Math.min(o.length, o.width, o.height, p.length, p.width, p.height) > size
  }

  private offer(x: number, y: number, z: number, rank: number, neverCarried = false): void {
    const { body, byLevel } = this.settings
    if (!inside_body(x, y, z, this.o, body)) return
    const key = position_key(x, y, z)
    const existing = this.extrasByKey.get(key)
    if (existing) {
      if (!(rank < existing.rank)) return
      const list = this.listOf(existing)
      list.splice(list.indexOf(existing), 1)
    } else {
      this.counters.generated += 1
    }
    const extra: Extra = { x, y, z, rank }
    if (neverCarried) extra.blocked = true
    this.extrasByKey.set(key, extra)
    const list = this.listOf(extra)
    let lo = 0
    let hi = list.length
    while (lo < hi) {
      const mid = (lo + hi) >> 1
      if (compare_positions(list[mid]!, extra, byLevel) < 0) lo = mid + 1
      else hi = mid
    }
    list.splice(lo, 0, extra)
    if (list === this.floorExtras && coordinate_key(z) === 0) this.excluded.add(`${coordinate_key(x)},${coordinate_key(y)}`)
  }

  private listOf(p: Vec3): Extra[] {
    return this.settings.byLevel && coordinate_key(p.z) > FLOOR_KEY_LIMIT ? this.above : this.floorExtras
  }

  /** The free y ranges of grid row r. */
  rowFree(r: number): number[] {
    const x = this.xs[r]!
    const cached = this.free.get(x)
    if (cached) return cached
    const { o, row } = this
    const { body, rows } = this.settings
    const intervals: [number, number][] = []
    for (const q of this.container.near(x, -1, x + o.length, body.width + 1)) {
      const rowQ = rows.get(q.cargoId)
      const block = rowQ ? certainBlock(x, o, row, q, rowQ) : null
      if (block && block[0] < block[1]) intervals.push(block)
    }
    intervals.sort((a, b) => a[0] - b[0])
    const ranges: number[] = []
    let start = -Infinity
    let reach = -Infinity
    for (const [lo, hi] of intervals) {
      if (lo < reach) {
        reach = Math.max(reach, hi)
        continue
      }
      if (reach !== -Infinity) start = reach
      ranges.push(start, lo)
      reach = hi
    }
    ranges.push(reach === -Infinity ? start : reach, Infinity)
    this.free.set(x, ranges)
    return ranges
  }
}

/** Closed ranges less the open interval (lo, hi). */
function subtract(ranges: readonly number[], [lo, hi]: [number, number]): number[] {
  const result: number[] = []
  for (let i = 0; i < ranges.length; i += 2) {
    const a = ranges[i]!
    const b = ranges[i + 1]!
    if (a <= Math.min(b, lo)) result.push(a, Math.min(b, lo))
    if (Math.max(a, hi) <= b) result.push(Math.max(a, hi), b)
  }
  return result
}

/** Index of the first grid y value not below v. */
export function firstYAtLeast(ys: readonly number[], v: number): number {
  return lowerBound(ys, v)
}
