// The general packer: one unit at a time, over extreme-point candidates, the best (level, score) pair that
// passes the placement rules winning. A variant number picks the row order and two weights.
//
// The walk keeps the exact outcome of testing every candidate in list order, but spends its work only where
// the outcome can change: a candidate is skipped by the cheap level and score comparison before anything
// else, rows of the floor grid stop once their scores cannot win, positions that surely collide are never
// offered, and what a container's candidates and tests gave is kept until that container changes.

import { collides, cradles, orientations_of, rowsById, supporters_of, type Orientation, type RowLookup } from '../core/geometry'
import { TOLERANCE as T } from '../core/limits'
import type { CargoRow, Equipment, Placement, Project, UnplacedUnit } from '../core/model'
import { clearancesOf, effectiveUnloadOrder, handlingLiftOf, isRoll, loadingModeOf, plansFloorFirst } from '../core/readings'
import { container_body, unit_mass, unit_volume } from '../core/records'
import { blocksByOrder } from '../core/layout'
import { build_loading_sequence } from '../core/sequence'
import { door_lane_clear, fits_at, within_bounds } from '../core/verify'
import { ABOVE_FLOOR_MIN_Z, ContainerPlacements, firstYAtLeast, type Extra, type OrientationCandidates, type WalkMemo, type PackCounters } from './candidateSource'
import { compare_positions, coordinate_key } from './candidates'
import { DOES_NOT_FIT_DIMENSIONS, NO_LOCATION_FOUND } from './messages'
import { packing_row_order } from './rowOrder'

export type { PackCounters } from './candidateSource'

export interface PackResult {
  placements: Placement[]
  unplaced: UnplacedUnit[]
}

interface Bin {
  index: number
  body: Equipment
  placed: ContainerPlacements
  mass: number
  volume: number
}

interface Best {
  bin: Bin
  o: Orientation
  x: number
  y: number
  z: number
}

/** The running choice for one unit: the best found so far and its level and score. */
class Choice {
  best: Best | undefined
  level = Infinity
  score = Infinity
}

/** Whether the orientation passes through the door and fits the body at all. */
function fitsOpening(o: Orientation, body: Equipment): boolean {
  return (
    o.length <= body.length + T &&
    o.width <= Math.min(body.width, body.doorWidth) + T &&
    o.height <= Math.min(body.height, body.doorHeight) + T
  )
}

/** Rolls try their lying orientations in the order the variant prefers. */
function orientationsFor(row: CargoRow, variant: number): Orientation[] {
  const all = orientations_of(row)
  if (!isRoll(row) || variant === 0) return all
  const first = variant === 1 ? 'x' : 'y'
  return [...all.filter((o) => o.cylinderAxis === first), ...all.filter((o) => o.cylinderAxis !== first)]
}

type Score = (x: number, y: number, z: number) => number

function scorer(project: Project, variant: number, bin: Bin, row: CargoRow): Score {
  const { length: L, width: W, height: H, payload } = bin.body
  const v = (bin.volume + unit_volume(row)) / ((L * W * H) / 1_000_000)
  const m = (bin.mass + unit_mass(row)) / payload
  const f = project.distribution === 'weight' ? m : project.distribution === 'combined' ? (v + m) / 2 : v
  if (project.strategy === 'balanced') return (x, y, z) => f * 1_000_000_000 + (x * 100) / L + z * 2 + y * 0.05
  const c = bin.index
  const k = variant === 2 ? 0.2 : 2
  return (x, y, z) => c * 10_000_000 + x * 100 + z * k + y * 0.1
}

function placementOf(row: CargoRow, instance: number, bin: Bin, o: Orientation, x: number, y: number, z: number): Placement {
  const p: Placement = {
    unitId: `${row.id}:${instance}`,
    cargoId: row.id,
    instance,
    container: bin.index,
    x,
    y,
    z,
    length: o.length,
    width: o.width,
    height: o.height,
    step: 0,
  }
  if (o.cylinderAxis !== undefined) p.cylinderAxis = o.cylinderAxis
  if (o.orientationCode !== undefined) p.orientationCode = o.orientationCode
  return p
}

class Packer {
  readonly rows: RowLookup
  readonly bins: Bin[] = []
  readonly byLevel: boolean
  private readonly straight: boolean
  private readonly clearances
  private readonly lift: number
  private readonly cursor: GridCursor

  constructor(
    private readonly project: Project,
    private readonly variant: number,
    private readonly counters: PackCounters,
  ) {
    this.rows = rowsById(project.cargo)
    this.byLevel = plansFloorFirst(project)
    this.straight = loadingModeOf(project) === 'straight'
    this.clearances = clearancesOf(project)
    this.lift = handlingLiftOf(project)
    this.cursor = new GridCursor(counters)
    for (let i = 0; i < project.equipment.count; i++) {
      const body = container_body(project, i)
      const settings = { body, rows: this.rows, wall: this.clearances.wall, door: this.clearances.door, straight: this.straight, byLevel: this.byLevel }
      this.bins.push({ index: i, body, placed: new ContainerPlacements(settings, counters), mass: 0, volume: 0 })
    }
  }

  put(bin: Bin, p: Placement, row: CargoRow): void {
    bin.placed.add(p)
    bin.mass += unit_mass(row)
    bin.volume += unit_volume(row)
  }

  /** The best place of one unit over every container, orientation and candidate, or undefined. */
  choose(row: CargoRow, instance: number): Best | undefined {
    const choice = new Choice()
    const orientations = orientationsFor(row, this.variant)
    const compact = this.project.strategy === 'compact'
    for (const bin of this.bins) {
      if (bin.mass + unit_mass(row) > bin.body.payload + T) continue
      const score = scorer(this.project, this.variant, bin, row)
      for (const o of orientations) {
        if (!fitsOpening(o, bin.body)) continue
        this.walk(bin, o, row, instance, score, choice)
      }
      if (choice.best && compact && (!this.byLevel || choice.best.z < T)) break
    }
    return choice.best
  }

  private walk(bin: Bin, o: Orientation, row: CargoRow, instance: number, score: Score, choice: Choice): void {
    const cands = bin.placed.candidates(o, row)
    const memo = cands.memoFor(row.id)
    const results = memo.results
    const byLevel = this.byLevel

    /**
     * The walk's rule for one candidate: 'stop' when no later candidate of this list can be taken, 'failed'
     * when it is known not to pass the placement rules, else 'seen'.
     */
    const consider = (x: number, y: number, z: number, id: number, extra: Extra | undefined): 'stop' | 'failed' | 'seen' => {
      const level = byLevel ? Math.max(0, z) : 0
      if (level > choice.level + T) return 'stop'
      let ok = results.get(id)
      if (ok === false) return 'failed'
      const s = score(x, y, z)
      if (level >= choice.level - T && s >= choice.score) return 'seen'
      if (ok === undefined) {
        ok = !extra?.blocked && !extra?.unsupported && this.passes(bin, o, row, instance, x, y, z, extra)
        results.set(id, ok)
        if (!ok) return 'failed'
      }
      choice.best = { bin, o, x, y, z }
      choice.level = level
      choice.score = s
      return 'seen'
    }

    const grid = this.cursor
    grid.reset(cands, memo, score, choice)
    const extras = cands.floorExtras
    let e = memo.floorStart
    let leading = true
    for (;;) {
      const hasGrid = grid.peek()
      const extra = extras[e]
      if (!hasGrid && !extra) break
      if (hasGrid && (!extra || compare_positions(grid, extra, byLevel) < 0)) {
        const { x, y, id } = grid
        const verdict = consider(x, y, 0, id, undefined)
        grid.advance(verdict === 'failed')
        if (verdict === 'stop') return
      } else {
        e += 1
        const verdict = consider(extra!.x, extra!.y, extra!.z, -e, extra)
        if (verdict === 'stop') return
        if (leading && verdict === 'failed') memo.floorStart = e
        else leading = false
      }
    }
    if (!byLevel || ABOVE_FLOOR_MIN_Z > choice.level + T) return
    // Built as far as the best level allows; a best found on the way only lowers that bound, except within
    // the tolerance, which the loop extends to.
    leading = true
    for (let k = memo.aboveStart; ; k++) {
      const above = cands.aboveUpTo(choice.level + T)
      if (k >= above.length) return
      const p = above[k]!
      const verdict = consider(p.x, p.y, p.z, -(extras.length + k + 1), p)
      if (verdict === 'stop') return
      if (leading && verdict === 'failed') memo.aboveStart = k + 1
      else leading = false
    }
  }

  /**
   * The placement rules: inside the body, no collision, support, order and top loads, and the door lane.
   * What an extra position learns here that stays true while units are added is noted on it: a collision
   * stays, and a missing carrier stays until a unit's top reaches the position.
   */
  private passes(bin: Bin, o: Orientation, row: CargoRow, instance: number, x: number, y: number, z: number, extra?: Extra): boolean {
    this.counters.tested += 1
    const p = placementOf(row, instance, bin, o, x, y, z)
    const { body } = bin
    if (!within_bounds(p, body, this.project)) return false
    // Cheap first: a unit that meets a neighbour even without the side gap meets it with any gap, and a
    // unit above the floor needs a carrier, which always overlaps its footprint.
    const near = bin.placed.near(x, y, x + o.length, y + o.width)
    for (const q of near) {
      const rowQ = this.rows.get(q.cargoId)
      if (rowQ && collides(p, row, q, rowQ, 0)) {
        if (extra) extra.blocked = true
        return false
      }
    }
    if (z >= T && supporters_of(p, row, near, this.rows).length === 0) {
      if (extra && !cradles(row, p)) extra.unsupported = true
      return false
    }
    const others = bin.placed.list
    // Unload orders: a unit unloaded earlier may not stand deeper than a later one in its lane.
    const order = effectiveUnloadOrder(row)
    for (const q of others) {
      const rowQ = this.rows.get(q.cargoId)
      if (rowQ && blocksByOrder(p, order, q, effectiveUnloadOrder(rowQ))) return false
    }
    if (!fits_at(p, row, body, others, this.rows, this.project)) return false
    if (this.straight && !door_lane_clear(p, row, body, others, this.rows, this.lift, this.clearances.door, this.clearances.ceiling)) return false
    return true
  }

  /** Why a unit found no place: it fits some body and door in some orientation, or in none. */
  reason(row: CargoRow): string {
    const orientations = orientations_of(row)
    const fitsSomewhere = this.bins.some((bin) => orientations.some((o) => fitsOpening(o, bin.body)))
    return fitsSomewhere ? NO_LOCATION_FOUND : DOES_NOT_FIT_DIMENSIONS
  }
}

/**
 * The floor grid of one orientation in list order (x rows ascending, y ascending within a row), offering only
 * the free ranges of each row and stopping a row, or the whole grid, as soon as its scores can no longer beat
 * the best at floor level. One cursor serves every walk of a packer; `reset` starts it on a list.
 */
class GridCursor {
  /** The position offered by `peek`. */
  x = 0
  y = 0
  readonly z = 0
  id = 0
  private r = 0
  /** Position in the row's free ranges (pairs) and the next y index within the present range. */
  private range = 0
  private j = -1
  private state: 'fresh' | 'offered' | 'done' = 'done'
  private cands!: OrientationCandidates
  private memo!: WalkMemo
  /** Corner x ranges where the unit may stand on the floor, and the present one; null: everywhere. */
  private corners: number[] | null = null
  private corner = 0
  private score!: Score
  private choice!: Choice
  /** Whether every position of the present row offered so far failed its test. */
  private rowFailed = true

  constructor(private readonly counters: PackCounters) {}

  reset(cands: OrientationCandidates, memo: WalkMemo, score: Score, choice: Choice): void {
    this.cands = cands
    this.memo = memo
    this.corners = cands.floorCorners()
    this.corner = 0
    this.score = score
    this.choice = choice
    this.r = 0
    this.range = 0
    this.j = -1
    this.rowFailed = true
    this.state = 'fresh'
  }

  /** Floor positions compete on score only while the best lies within the tolerance of the floor level. */
  private scoreRules(): boolean {
    return 0 >= this.choice.level - T
  }

  /** Whether a next position exists; it is then in x, y and id. */
  peek(): boolean {
    if (this.state !== 'fresh') return this.state === 'offered'
    const { xs, ys, excluded } = this.cands
    while (this.r < xs.length && ys.length > 0) {
      const x = xs[this.r]!
      // Scores grow with x and, within a row, with y: when the row's smallest y cannot win, no later row can.
      if (this.scoreRules() && this.score(x, ys[0]!, 0) >= this.choice.score) break
      const corners = this.corners
      if (corners) {
        // Rows outside every free floor rectangle large enough for the unit are surely blocked.
        while (this.corner < corners.length && corners[this.corner + 1]! < x) this.corner += 2
        if (this.corner >= corners.length) break
        if (x < corners[this.corner]!) {
          this.r = Math.max(this.r + 1, firstYAtLeast(xs, corners[this.corner]!))
          continue
        }
      }
      if (this.memo.deadRows.has(this.r)) {
        this.r += 1
        continue
      }
      const free = this.cands.rowFree(this.r)
      let broken = false
      while (this.range < free.length) {
        if (this.j < 0) this.j = firstYAtLeast(ys, free[this.range]!)
        const end = free[this.range + 1]!
        while (this.j < ys.length && ys[this.j]! <= end) {
          const y = ys[this.j]!
          if (this.scoreRules() && this.score(x, y, 0) >= this.choice.score) {
            this.range = free.length
            broken = true
            break
          }
          if (excluded.size > 0 && excluded.has(`${coordinate_key(x)},${coordinate_key(y)}`)) {
            this.j += 1
            continue
          }
          this.x = x
          this.y = y
          this.id = this.r * ys.length + this.j
          this.counters.generated += 1
          this.state = 'offered'
          return true
        }
        this.range += 2
        this.j = -1
      }
      // A row walked to its end with every position failed has nothing for later walks of this state.
      if (!broken && this.rowFailed) this.memo.deadRows.add(this.r)
      this.r += 1
      this.range = 0
      this.j = -1
      this.rowFailed = true
    }
    this.r = xs.length
    this.state = 'done'
    return false
  }

  advance(failed: boolean): void {
    if (!failed) this.rowFailed = false
    this.state = 'fresh'
    this.j += 1
  }
}

/** Packs the project's units with the variant's row order and weights; steps are numbered per container. */
export function pack_variant(project: Project, variant: number, rowOrder?: readonly string[], counters: PackCounters = { generated: 0, tested: 0 }): PackResult {
  const packer = new Packer(project, variant, counters)
  const pinned = new Set<string>()
  for (const pin of project.fixedPlacements ?? []) {
    const bin = packer.bins[pin.container]
    const row = packer.rows.get(pin.cargoId)
    if (!bin || !row) continue
    packer.put(bin, { ...pin }, row)
    pinned.add(pin.unitId)
  }
  const unplaced: UnplacedUnit[] = []
  for (const row of packing_row_order(project, variant, rowOrder)) {
    for (const bin of packer.bins) bin.placed.dropCandidates()
    for (let instance = 1; instance <= row.quantity; instance++) {
      if (pinned.has(`${row.id}:${instance}`)) continue
      const best = packer.choose(row, instance)
      if (best) packer.put(best.bin, placementOf(row, instance, best.bin, best.o, best.x, best.y, best.z), row)
      else unplaced.push({ cargoId: row.id, instance, reason: packer.reason(row) })
    }
  }
  const placements: Placement[] = []
  for (const bin of packer.bins) {
    const list = [...bin.placed.list]
    build_loading_sequence(list, packer.rows, project, bin.index)
    placements.push(...list)
  }
  return { placements, unplaced }
}
