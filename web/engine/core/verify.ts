// Plan verification: no plan is trusted because a solver produced it. The same rules, as `fits_at`,
// decide where the solvers may place a unit and whether pinned placements are valid.

import { fingerprint_matches } from './fingerprint'
import { boxesApart, collides, orientationMatches, orientations_of, rowsById, type Orientation, type RowLookup } from './geometry'
import { blocksByOrder, ContainerLayout, forEachCollidingPair, forEachOrderBlockingPair, stacked } from './layout'
import { PLANNING_LIMITS, TOLERANCE as T } from './limits'
import type { CargoRow, Equipment, Placement, Plan, Project } from './model'
import { pallet_rows_consistent } from './pallet'
import { clearancesOf, cylinderAxisOf, handlingLiftOf, hasTopLoadLimit, hasUnloadOrder, loadingModeOf, orientationCodeOf } from './readings'
import { container_body, unit_mass } from './records'
import { isIntegerIn, isPlainObject } from './textRules'


/** Inside the body less the clearances, and through the door as placed. */
export function within_bounds(p: Placement, body: Equipment, project: Pick<Project, 'clearances'>): boolean {
  const c = clearancesOf(project)
  const right = p.x + p.length
  const back = p.y + p.width
  const top = p.z + p.height
  return (
    p.x >= c.wall - T &&
    p.y >= c.wall - T &&
    right <= body.length - c.wall + T &&
    back <= body.width - c.wall + T &&
    top <= body.height - c.ceiling + T &&
    p.width <= body.doorWidth - 2 * c.door + T &&
    p.height <= body.doorHeight - c.door + T &&
    p.x >= -T &&
    p.y >= -T &&
    p.z >= -T &&
    right <= body.length + T &&
    back <= body.width + T &&
    top <= body.height + T &&
    p.width <= body.doorWidth + T &&
    p.height <= body.doorHeight + T
  )
}

/** Stacking order and top loads over a whole layout: the same answer for every member. */
function stackingAndTopLoadsOk(layout: ContainerLayout): boolean {
  const anyOrder = layout.anyOrderSet()
  const anyLimit = layout.anyTopLoadLimit()
  if (!anyOrder && !anyLimit) return true
  if (anyOrder) {
    for (let i = 0; i < layout.size; i++) for (const s of layout.supporters(i)) if (layout.orders[s]! < layout.orders[i]!) return false
  }
  if (anyLimit) {
    const children = layout.children()
    for (let i = 0; i < layout.size; i++) {
      const row = layout.rows[i]
      if (!row || !hasTopLoadLimit(row)) continue
      const found = new Set<number>()
      const queue = [i]
      let load = 0
      while (queue.length > 0) {
        for (const child of children[queue.pop()!]!) {
          if (child === i || found.has(child)) continue
          found.add(child)
          queue.push(child)
          const weight = layout.rows[child]?.weight
          if (weight === null || weight === undefined) return false
          load += weight
        }
      }
      if (load > (row.maxTopLoad as number) + T) return false
    }
  }
  return true
}

function largeLayoutFeatures(rows: readonly (CargoRow | undefined)[]): boolean {
  return rows.some((r) => r !== undefined && (hasTopLoadLimit(r) || hasUnloadOrder(r)))
}

function withRow(lookup: Map<string, CargoRow>, p: Placement, row: CargoRow): Map<string, CargoRow> {
  if (lookup.get(p.cargoId) !== row) lookup.set(p.cargoId, row)
  return lookup
}

/**
 * Which placements of a layout fail `fits_at` against the others. One pass: each pair is compared once,
 * and the rules that hold for the whole layout are evaluated once.
 */
export function fitFailures(layout: ContainerLayout, body: Equipment, project: Pick<Project, 'clearances'>): boolean[] {
  const n = layout.size
  const fails = new Array<boolean>(n).fill(false)
  const { placements } = layout
  if (n - 1 >= PLANNING_LIMITS.maxGeneralSolverUnits && largeLayoutFeatures(layout.rows)) return fails.fill(true)
  if (!stackingAndTopLoadsOk(layout)) return fails.fill(true)
  for (let i = 0; i < n; i++) {
    const p = placements[i]!
    if (!layout.rows[i] || !within_bounds(p, body, project) || (p.z >= T && layout.supporters(i).length === 0)) fails[i] = true
  }
  const mark = (i: number, j: number) => {
    fails[i] = true
    fails[j] = true
  }
  forEachOrderBlockingPair(layout, mark)
  const bodyGap = body.gap
  forEachCollidingPair(
    layout,
    (i, j) => (stacked(placements[i]!, placements[j]!) || (bodyGap > 0 && layout.cradleContact(i, j)) ? 0 : bodyGap),
    mark,
  )
  return fails
}

/** Whether p of row R may stand where it is among the other placements of its container. */
export function fits_at(p: Placement, row: CargoRow, body: Equipment, others: readonly Placement[], rows: RowLookup, project: Pick<Project, 'clearances'>): boolean {
  if (!within_bounds(p, body, project)) return false
  const set = [...others, p]
  const layout = new ContainerLayout(set, withRow(new Map(rows), p, row), body.gap)
  return fitsAtIndex(layout, set.length - 1, body, project)
}

/** `fits_at` for one member of a prepared layout: only that member's pairs are compared. */
export function fitsAtIndex(layout: ContainerLayout, i: number, body: Equipment, project: Pick<Project, 'clearances'>): boolean {
  const { placements, rows, orders } = layout
  const p = placements[i]!
  const row = rows[i]
  if (!row || !within_bounds(p, body, project)) return false
  if (p.z >= T && layout.supporters(i).length === 0) return false
  if (layout.size - 1 >= PLANNING_LIMITS.maxGeneralSolverUnits && largeLayoutFeatures(rows)) return false
  if (layout.ordersDiffer()) {
    for (let j = 0; j < layout.size; j++) if (j !== i && blocksByOrder(p, orders[i]!, placements[j]!, orders[j]!)) return false
  }
  if (!stackingAndTopLoadsOk(layout)) return false
  for (const j of layout.neighbours(i)) {
    const q = placements[j]!
    const rowQ = rows[j]
    if (!rowQ) return false
    const gap = stacked(p, q) || (body.gap > 0 && layout.cradleContact(i, j)) ? 0 : body.gap
    if (collides(p, row, q, rowQ, gap)) return false
  }
  return true
}

/** The units loaded before p leave its path from the door clear, within the door band and the height under the lift. */
export function door_lane_clear(
  p: Placement,
  row: CargoRow,
  body: Equipment,
  before: readonly Placement[],
  rows: RowLookup,
  handlingLift = 0,
  doorClearance = 0,
  ceilingClearance = 0,
): boolean {
  if (!inDoorBand(p, body, handlingLift, doorClearance, ceilingClearance)) return false
  const lane = laneOf(p, body, handlingLift)
  return before.every((q) => {
    const rowQ = rows.get(q.cargoId)
    return rowQ !== undefined && !collides(lane, row, q, rowQ, body.gap)
  })
}

export function inDoorBand(p: Placement, body: Equipment, lift: number, door: number, ceiling: number): boolean {
  return (
    p.y >= (body.width - body.doorWidth) / 2 + door - T &&
    p.y + p.width <= (body.width + body.doorWidth) / 2 - door + T &&
    p.z + p.height + lift <= Math.min(body.doorHeight - door, body.height - ceiling) + T
  )
}

export function laneOf(p: Placement, body: Equipment, lift: number): Placement {
  return { ...p, length: body.length - p.x, height: p.height + lift }
}

/** Whether unit i of a layout cannot be carried in straight: outside the door band, or its lane meets a unit loaded before it. */
export function laneBlocked(layout: ContainerLayout, i: number, body: Equipment, project: Project, loadedBefore: (j: number) => boolean): boolean {
  const p = layout.placements[i]!
  const row = layout.rows[i]
  if (!row) return true
  const c = clearancesOf(project)
  const lift = handlingLiftOf(project)
  if (!inDoorBand(p, body, lift, c.door, c.ceiling)) return true
  const lane = laneOf(p, body, lift)
  for (const j of layout.grid.collect(lane.x, lane.y, lane.x + lane.length, lane.y + lane.width)) {
    if (j === i || !loadedBefore(j)) continue
    const rowQ = layout.rows[j]
    if (!rowQ || collides(lane, row, layout.placements[j]!, rowQ, body.gap)) return true
  }
  return false
}

function rowFitsLargeLayout(row: CargoRow | undefined): boolean {
  if (!row || row.shape !== 'box' || row.pallet !== undefined) return false
  const weightOk = row.weight === null || (Number.isFinite(row.weight) && row.weight >= 0)
  const limitOk = row.maxTopLoad === undefined || row.maxTopLoad === null || (Number.isFinite(row.maxTopLoad) && row.maxTopLoad >= 0)
  return weightOk && limitOk
}

/**
 * Whether one unit of a large layout lies outside the body or meets another unit of its container by the
 * rules `verify_large_layout` compares pairs with. Either makes that check fail, so a moved unit's own pairs
 * refuse a move without comparing every pair of the container.
 */
export function large_layout_unit_clashes(project: Project, placements: readonly Placement[], rows: RowLookup, container: number, unit: Placement): boolean {
  const body = container_body(project, container)
  const row = rows.get(unit.cargoId)
  if (!row || !within_bounds(unit, body, project)) return true
  for (const q of placements) {
    if (q === unit) continue
    const rowQ = rows.get(q.cargoId)
    if (!rowQ) return true
    const gap = stacked(unit, q) ? 0 : body.gap
    if (!boxesApart(unit, q, gap) && collides(unit, row, q, rowQ, gap)) return true
  }
  return false
}

/** The check of one container of a large layout: boxes only, single-supporter chains, pairs compared once. */
export function verify_large_layout(project: Project, placements: readonly Placement[], rows: RowLookup, container: number, checkSteps: boolean): boolean {
  if (placements.length === 0) return true
  const body = container_body(project, container)
  if (!(Number.isFinite(body.payload) && body.payload > 0) || !(Number.isFinite(body.gap) && body.gap >= 0 && body.gap <= 50)) return false
  const layout = new ContainerLayout(placements, rows, body.gap)
  if (!layout.rows.every(rowFitsLargeLayout)) return false
  const rowOf = layout.rows as CargoRow[]
  let mass = 0
  for (const row of rowOf) mass += unit_mass(row)
  if (mass > body.payload + T) return false
  if (!placements.every((p) => within_bounds(p, body, project))) return false
  let clash = false
  const flag = () => {
    clash = true
  }
  forEachCollidingPair(layout, (i, j) => (stacked(placements[i]!, placements[j]!) ? 0 : body.gap), flag)
  if (clash) return false
  forEachOrderBlockingPair(layout, flag)
  if (clash) return false

  const n = placements.length
  const parent = new Int32Array(n).fill(-1)
  for (let i = 0; i < n; i++) {
    const p = placements[i]!
    if (p.z < T) continue
    const { count, first } = layout.fullSupporterCount(i)
    if (count !== 1) return false
    if (checkSteps && !(placements[first]!.step < p.step)) return false
    if (layout.orders[first]! < layout.orders[i]!) return false
    parent[i] = first
  }

  const pending = new Int32Array(n)
  for (let i = 0; i < n; i++) if (parent[i]! >= 0) pending[parent[i]!]! += 1
  const carried = new Float64Array(n)
  const unknown = new Uint8Array(n)
  const queue: number[] = []
  for (let i = 0; i < n; i++) if (pending[i] === 0) queue.push(i)
  let reached = 0
  while (queue.length > 0) {
    const u = queue.pop()!
    reached += 1
    const row = rowOf[u]!
    if (hasTopLoadLimit(row) && (unknown[u] === 1 || carried[u]! > (row.maxTopLoad as number) + T)) return false
    const up = parent[u]!
    if (up < 0) continue
    carried[up]! += carried[u]! + unit_mass(row)
    if (unknown[u] === 1 || row.weight === null) unknown[up] = 1
    pending[up]! -= 1
    if (pending[up] === 0) queue.push(up)
  }
  return reached === n
}

function wellFormedProject(project: unknown): project is Project {
  if (!isPlainObject(project) || !Array.isArray(project.cargo) || project.cargo.length > PLANNING_LIMITS.maxCargoRows) return false
  if (!isPlainObject(project.equipment) || !isIntegerIn(project.equipment.count, 1, 10)) return false
  let units = 0
  for (const row of project.cargo) {
    if (!isPlainObject(row) || !isIntegerIn(row.quantity, 1, PLANNING_LIMITS.maxProjectUnits)) return false
    units += row.quantity
  }
  return units <= PLANNING_LIMITS.maxProjectUnits
}

function finiteBox(p: Placement): boolean {
  return Number.isFinite(p.x) && Number.isFinite(p.y) && Number.isFinite(p.z) && Number.isFinite(p.length) && Number.isFinite(p.width) && Number.isFinite(p.height)
}

// The answers of verify_plan by plan object, each with the project object it was checked against. Plans and
// projects are never changed once made (every edit makes new ones), so a plan the editor's preview checked is
// not checked again by the commit and the history; an answer is given only for the very project it was
// checked against.
const verified = new WeakMap<object, { project: object; ok: boolean }>()

/** Whether the plan is a valid plan of the project. */
export function verify_plan(project: unknown, plan: unknown): boolean {
  if (!isPlainObject(project) || !isPlainObject(plan)) return checkPlan(project, plan)
  const known = verified.get(plan)
  if (known !== undefined && known.project === project) return known.ok
  const ok = checkPlan(project, plan)
  verified.set(plan, { project, ok })
  return ok
}

/** Whether the plan is a valid plan of the project, checked from scratch. */
function checkPlan(project: unknown, plan: unknown): boolean {
  if (!wellFormedProject(project)) return false
  if (!isPlainObject(plan) || !fingerprint_matches(project, plan.fingerprint)) return false
  if (!Array.isArray(plan.placements) || !Array.isArray(plan.unplaced)) return false
  const { placements, unplaced } = plan as unknown as Plan
  if (placements.length + unplaced.length > PLANNING_LIMITS.maxProjectUnits) return false
  if (project.cargo.some((r) => r.pallet !== undefined) && !pallet_rows_consistent(project.cargo)) return false

  const rows = rowsById(project.cargo)
  const count = project.equipment.count
  const orientations = new Map<CargoRow, Orientation[]>()
  const listed = new Set<string>()
  for (const p of placements) {
    if (!isPlainObject(p)) return false
    const row = rows.get(p.cargoId)
    if (!row || !isIntegerIn(p.instance, 1, row.quantity) || !isIntegerIn(p.container, 0, count - 1) || !finiteBox(p)) return false
    let allowed = orientations.get(row)
    if (!allowed) orientations.set(row, (allowed = orientations_of(row)))
    if (!orientationMatches(row, allowed, p)) return false
    const unitId = `${row.id}:${p.instance}`
    if (p.unitId !== unitId || listed.has(unitId)) return false
    listed.add(unitId)
  }
  for (const u of unplaced) {
    if (!isPlainObject(u)) return false
    const row = rows.get(u.cargoId)
    if (!row || !isIntegerIn(u.instance, 1, row.quantity) || typeof u.reason !== 'string') return false
    const unitId = `${row.id}:${u.instance}`
    if (listed.has(unitId)) return false
    listed.add(unitId)
  }
  const units = project.cargo.reduce((sum, r) => sum + r.quantity, 0)
  if (listed.size !== units) return false
  if (!pinsKept(project, placements)) return false

  const large = placements.length > PLANNING_LIMITS.maxGeneralSolverUnits
  const straight = loadingModeOf(project) === 'straight'
  for (let c = 0; c < count; c++) {
    const body = container_body(project, c)
    const inContainer = placements.filter((p) => p.container === c)
    const steps = inContainer.map((p) => p.step).sort((a, b) => a - b)
    if (steps.some((s, i) => s !== i + 1)) return false
    let mass = 0
    for (const p of inContainer) mass += unit_mass(rows.get(p.cargoId)!)
    if (mass > body.payload + T) return false
    const layout = new ContainerLayout(inContainer, rows, body.gap)
    const lower = (i: number) => (j: number) => inContainer[j]!.step < inContainer[i]!.step
    if (straight) {
      for (let i = 0; i < inContainer.length; i++) if (laneBlocked(layout, i, body, project, lower(i))) return false
    }
    if (large) {
      if (!verify_large_layout(project, inContainer, rows, c, true)) return false
    } else {
      if (fitFailures(layout, body, project).some(Boolean)) return false
      for (let i = 0; i < inContainer.length; i++) if (!layout.supportedAmong(i, lower(i))) return false
    }
  }
  return true
}

/**
 * Every pinned unit keeps exactly its pinned place. Orientation codes are compared in their one normal
 * form, so a pin without a code and a placement written "xyz:+++" (or a bare "xyz") are the same.
 */
function pinsKept(project: Project, placements: readonly Placement[]): boolean {
  if (!Array.isArray(project.fixedPlacements) || project.fixedPlacements.length === 0) return true
  const byId = new Map(placements.map((p) => [p.unitId, p]))
  return project.fixedPlacements.every((pin) => {
    const p = byId.get(pin.unitId)
    return (
      p !== undefined &&
      p.x === pin.x &&
      p.y === pin.y &&
      p.z === pin.z &&
      p.length === pin.length &&
      p.width === pin.width &&
      p.height === pin.height &&
      p.container === pin.container &&
      cylinderAxisOf(p) === cylinderAxisOf(pin) &&
      orientationCodeOf(p) === orientationCodeOf(pin)
    )
  })
}
