// The candidate positions of one orientation in one container, produced lazily and in list order for the
// packer's walk. The floor grid is the product of the x and y values and grows as the square of the units,
// so it is never built: each x row keeps only the y values that no placed unit certainly blocks, computed
// when the walk first reaches the row. Everything here depends only on the container's placements and
// the unit's geometry, so it is kept until the container changes.

import { FootprintGrid } from '../core/spatialGrid'
import type { Orientation, RowLookup } from '../core/geometry'
import { TOLERANCE as T } from '../core/limits'
import type { CargoRow, Equipment, Placement, Vec3 } from '../core/model'
import { cylinderAxisOf } from '../core/readings'
import { axis_values, compare_positions, coordinate_key, for_each_extra_position, grid_axis_filter, inside_body, position_key } from './candidates'

/** Room left around every certain-collision interval, far above the rounding error of the tests it stands for. */
const EPS = 1e-6
/** Positions whose z rounds to 1/1000 cm or less belong to the floor phase of a walk by level. */
const FLOOR_KEY_LIMIT = 1
/** The smallest z of a position whose rounded z is above FLOOR_KEY_LIMIT, with room to spare. */
export const ABOVE_FLOOR_MIN_Z = 0.0014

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

/** The x extent of a placement's rectangle, widened a little so that touching units are found. */
const QUERY_PAD = 0.01

/** One container's placements with a floor-plan index, rebuilt lazily after every change. */
export class ContainerPlacements {
  readonly list: Placement[] = []
  private index: FootprintGrid | undefined
  private readonly candidateCache = new Map<string, OrientationCandidates>()

  add(p: Placement): void {
    this.list.push(p)
    this.index = undefined
    this.candidateCache.clear()
  }

  grid(): FootprintGrid {
    if (!this.index) this.index = new FootprintGrid(this.list, QUERY_PAD)
    return this.index
  }

  /** The placements whose footprint may overlap the rectangle. */
  near(x0: number, y0: number, x1: number, y1: number): Placement[] {
    if (this.list.length === 0) return []
    return this.grid().collect(x0, y0, x1, y1).map((i) => this.list[i]!)
  }

  candidates(o: Orientation, row: CargoRow, settings: CandidateSettings, counters: PackCounters): OrientationCandidates {
    const key = `${row.shape}|${row.cylinderKind ?? ''}|${row.floorOnly}|${o.length}|${o.width}|${o.height}|${o.cylinderAxis ?? ''}`
    let found = this.candidateCache.get(key)
    if (!found) {
      found = new OrientationCandidates(o, row, this, settings, counters)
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

export class OrientationCandidates {
  /** Grid x values in ascending order, each a possible corner within the body and the wall clearance. */
  readonly xs: number[]
  /** Grid y values in ascending order, likewise. */
  readonly ys: number[]
  /** Positions before the grid whose rounded z is at most 1/1000 (all of them when not walking by level), sorted. */
  readonly floorExtras: Vec3[]
  private above: Vec3[] | undefined
  private readonly survivors: (number[] | undefined)[]
  /** Rounded x,y keys of floor-level extras: the grid position with the same key is a repeat and dropped. */
  private readonly excluded = new Set<string>()
  /** Placement test results by row id and candidate id. */
  readonly tests = new Map<string, Map<number, boolean>>()

  constructor(
    private readonly o: Orientation,
    private readonly row: CargoRow,
    private readonly container: ContainerPlacements,
    private readonly settings: CandidateSettings,
    private readonly counters: PackCounters,
  ) {
    const { body, wall, door, straight } = settings
    const { xs, ys } = axis_values(o, body, container.list, wall, door, straight)
    this.xs = gridValues(grid_axis_filter(xs, o.length, body.length), o.length, body.length, wall)
    this.ys = gridValues(grid_axis_filter(ys, o.width, body.width), o.width, body.width, wall)
    // The grid lies at z = 0; it has no positions when the unit cannot stand in the body at all.
    if (!inside_body(0, 0, 0, { ...o, length: 0, width: 0 }, body)) {
      this.xs = []
      this.ys = []
    }
    this.survivors = new Array(this.xs.length)
    this.floorExtras = this.extras((kz) => !settings.byLevel || kz <= FLOOR_KEY_LIMIT)
    for (const p of this.floorExtras) {
      if (coordinate_key(p.z) === 0) this.excluded.add(`${coordinate_key(p.x)},${coordinate_key(p.y)}`)
    }
  }

  /** Positions above the floor phase, sorted; built on first use. */
  aboveExtras(): Vec3[] {
    if (!this.above) this.above = this.settings.byLevel ? this.extras((kz) => kz > FLOOR_KEY_LIMIT) : []
    return this.above
  }

  /** Extras of one partition by rounded z, without outside positions and repeats, in list order. */
  private extras(accept: (kz: number) => boolean): Vec3[] {
    const { body, rows, byLevel } = this.settings
    const seen = new Set<string>()
    const list: Vec3[] = []
    for_each_extra_position(this.o, this.row, body, this.container.list, rows, (x, y, z) => {
      if (!accept(coordinate_key(z)) || !inside_body(x, y, z, this.o, body)) return
      const key = position_key(x, y, z)
      if (seen.has(key)) return
      seen.add(key)
      list.push({ x, y, z })
    })
    this.counters.generated += list.length
    return list
      .map((p, i) => ({ p, i }))
      .sort((a, b) => compare_positions(a.p, b.p, byLevel) || a.i - b.i)
      .map(({ p }) => p)
  }

  /** Indices into `ys` of the grid positions of row r that are not surely blocked, ascending. */
  rowSurvivors(r: number): number[] {
    const cached = this.survivors[r]
    if (cached) return cached
    const x = this.xs[r]!
    const { o, row } = this
    const { body, rows } = this.settings
    const intervals: [number, number][] = []
    for (const q of this.container.near(x, -1, x + o.length, body.width + 1)) {
      const rowQ = rows.get(q.cargoId)
      const block = rowQ ? certainBlock(x, o, row, q, rowQ) : null
      if (block && block[0] < block[1]) intervals.push(block)
    }
    intervals.sort((a, b) => a[0] - b[0])
    const result: number[] = []
    let next = 0
    let reach = -Infinity
    const kx = coordinate_key(x)
    for (let j = 0; j < this.ys.length; j++) {
      const y = this.ys[j]!
      while (next < intervals.length && intervals[next]![0] < y) reach = Math.max(reach, intervals[next++]![1])
      if (y < reach) continue
      if (this.excluded.size > 0 && this.excluded.has(`${kx},${coordinate_key(y)}`)) continue
      result.push(j)
    }
    this.counters.generated += this.ys.length
    this.survivors[r] = result
    return result
  }
}

/**
 * Rounded repeats dropped (the first stays), then the values that no position within the wall clearance
 * can take, then sorted. The bounds are those of `within_bounds`, written the same way.
 */
function gridValues(values: readonly number[], size: number, extent: number, wall: number): number[] {
  const seen = new Set<number>()
  const kept: number[] = []
  for (const v of values) {
    const key = coordinate_key(v)
    if (seen.has(key)) continue
    seen.add(key)
    const end = v + size
    if (v >= wall - T && end <= extent - wall + T && v >= -T && end <= extent + T) kept.push(v)
  }
  return kept.sort((a, b) => a - b)
}
