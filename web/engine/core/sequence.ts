// Loading steps of one container: the order in which the crew loads its units, 1 to n without gaps.
// The greedy builders load from the closed end toward the door, bottom before top, and from y = 0 across;
// a unit always follows all of its supporters. Containers above the large-layout limit are never reordered,
// only tested in their stored order, because the greedy builders are quadratic.

import { cradles, cradleSide, fullySupports, needsNoSupporter, type RowLookup } from './geometry'
import { ContainerLayout } from './layout'
import { PLANNING_LIMITS, TOLERANCE as T } from './limits'
import { LARGE_LAYOUT_SUPPORT_ORDER, PlannerError, SEQUENCE_SUPPORT_MISSING, STRAIGHT_SEQUENCE_NOT_FOUND } from './messages'
import type { Equipment, Placement, Project } from './model'
import { clearancesOf, handlingLiftOf, loadingModeOf } from './readings'
import { container_body } from './records'
import { collides } from './geometry'
import { inDoorBand, laneBlocked, laneOf } from './verify'

function isLarge(placements: readonly Placement[]): boolean {
  return placements.length > PLANNING_LIMITS.maxGeneralSolverUnits
}

/** The placements in their present step order; equal steps keep list order. */
function inStepOrder(placements: readonly Placement[]): Placement[] {
  return placements
    .map((p, i) => ({ p, i }))
    .sort((a, b) => a.p.step - b.p.step || a.i - b.i)
    .map(({ p }) => p)
}

function numbered(order: Placement[]): Placement[] {
  order.forEach((p, i) => {
    p.step = i + 1
  })
  return order
}

/** Tracks which remaining units are supported by the units taken so far; support only grows. */
class SupportTracker {
  readonly supported: boolean[]
  private readonly low: boolean[]
  private readonly high: boolean[]

  constructor(private readonly layout: ContainerLayout) {
    this.supported = layout.placements.map((p) => p.z < T)
    this.low = layout.placements.map(() => false)
    this.high = layout.placements.map(() => false)
  }

  take(t: number, taken: readonly boolean[]): void {
    const { placements, rows } = this.layout
    const s = placements[t]!
    const rowS = rows[t]
    if (!rowS) return
    for (const u of this.layout.neighbours(t)) {
      if (taken[u] || this.supported[u]) continue
      const p = placements[u]!
      const rowU = rows[u]
      if (!rowU || needsNoSupporter(p, rowU)) continue
      if (fullySupports(p, rowU, s, rowS)) {
        this.supported[u] = true
        continue
      }
      if (!cradles(rowU, p)) continue
      const side = cradleSide(p, s, rowS)
      if (side === -1) this.low[u] = true
      if (side === 1) this.high[u] = true
      if (this.low[u] && this.high[u]) this.supported[u] = true
    }
  }
}

/** Repeatedly takes the eligible unit with the smallest x, then z, then y; the earlier one wins a tie. */
function greedy(layout: ContainerLayout, eligible: (i: number) => boolean, onTake: (t: number, taken: boolean[]) => void, failure: string): Placement[] {
  const { placements } = layout
  const taken = placements.map(() => false)
  const order: Placement[] = []
  for (let k = 0; k < placements.length; k++) {
    let best = -1
    for (let i = 0; i < placements.length; i++) {
      if (taken[i] || !eligible(i)) continue
      if (best < 0) {
        best = i
        continue
      }
      const a = placements[i]!
      const b = placements[best]!
      if (a.x < b.x || (a.x === b.x && (a.z < b.z || (a.z === b.z && a.y < b.y)))) best = i
    }
    if (best < 0) throw new PlannerError(failure)
    taken[best] = true
    order.push(placements[best]!)
    onTake(best, taken)
  }
  return numbered(order)
}

/** Straight loading: every unit is pushed in through the centred door past everything loaded before it. */
export function build_straight_sequence(placements: readonly Placement[], rows: RowLookup, body: Equipment, project: Project): Placement[] {
  if (isLarge(placements)) {
    const order = inStepOrder(placements)
    const layout = new ContainerLayout(order, rows, body.gap)
    for (let i = 0; i < order.length; i++) {
      if (!layout.supportedAmong(i, (j) => j < i) || laneBlocked(layout, i, body, project, (j) => j < i)) {
        throw new PlannerError(STRAIGHT_SEQUENCE_NOT_FOUND)
      }
    }
    return numbered(order)
  }
  const layout = new ContainerLayout(placements, rows, body.gap)
  const support = new SupportTracker(layout)
  const c = clearancesOf(project)
  const lift = handlingLiftOf(project)
  const band = placements.map((p) => inDoorBand(p, body, lift, c.door, c.ceiling))
  const lanes = placements.map((p) => laneOf(p, body, lift))
  const blocked = placements.map(() => false)
  return greedy(
    layout,
    (i) => support.supported[i]! && band[i]! && !blocked[i],
    (t, taken) => {
      support.take(t, taken)
      const q = placements[t]!
      const rowQ = layout.rows[t]
      for (let u = 0; u < placements.length; u++) {
        if (taken[u] || blocked[u]) continue
        const rowU = layout.rows[u]
        if (!rowU || !rowQ || collides(lanes[u]!, rowU, q, rowQ, body.gap)) blocked[u] = true
      }
    },
    STRAIGHT_SEQUENCE_NOT_FOUND,
  )
}

/** Renumbers one container's steps by the project's loading mode and reorders the list into step order. */
export function build_loading_sequence(placements: Placement[], rows: RowLookup, project: Project, container: number): void {
  const body = container_body(project, container)
  let order: Placement[]
  if (loadingModeOf(project) === 'straight') {
    order = build_straight_sequence(placements, rows, body, project)
  } else if (isLarge(placements)) {
    order = inStepOrder(placements)
    const layout = new ContainerLayout(order, rows, body.gap)
    for (let i = 0; i < order.length; i++) {
      if (!layout.supportedAmong(i, (j) => j < i)) throw new PlannerError(LARGE_LAYOUT_SUPPORT_ORDER)
    }
    numbered(order)
  } else {
    const layout = new ContainerLayout(placements, rows, body.gap)
    const support = new SupportTracker(layout)
    order = greedy(layout, (i) => support.supported[i]!, (t, taken) => support.take(t, taken), SEQUENCE_SUPPORT_MISSING)
  }
  placements.splice(0, placements.length, ...order)
}
