// The grid road of the solver: one row of identical boxes laid out as a regular grid in every container.
// Its cost is linear in the units, so it is the only automatic road above the general packer's limit.

import { plan_fingerprint } from '../core/fingerprint'
import { orientations_of, type Orientation } from '../core/geometry'
import { MAX_BODY_FIGURE, MAX_CLEARANCE, MAX_GAP, MAX_HANDLING_LIFT, MAX_ROW_EDGE, PLANNING_LIMITS, TOLERANCE as T } from '../core/limits'
import type { CargoRow, Equipment, Placement, Plan, Project } from '../core/model'
import { clearancesOf, effectiveRotation, handlingLiftOf, loadingModeOf, plansFloorFirst } from '../core/readings'
import { container_body } from '../core/records'
import { isFiniteNumber, isIntegerIn, isNumberIn, isPlainObject } from '../core/textRules'

const BODY_FIGURES = ['length', 'width', 'height', 'doorWidth', 'doorHeight', 'payload'] as const

export interface GridRecord {
  container: number
  body: Equipment
  orientation: Orientation
  startX: number
  startY: number
  nx: number
  ny: number
  nz: number
  capacity: number
  floor: number
  placements: Placement[]
}

function bodySound(body: unknown): body is Equipment {
  if (!isPlainObject(body)) return false
  if (!BODY_FIGURES.every((k) => isFiniteNumber(body[k]) && (body[k] as number) > 0 && (body[k] as number) <= MAX_BODY_FIGURE)) return false
  if (!isNumberIn(body.gap, 0, MAX_GAP)) return false
  return body.floorPressureLimit === undefined || (isFiniteNumber(body.floorPressureLimit) && body.floorPressureLimit > 0)
}

function rowSound(row: CargoRow, unitLimit: number): boolean {
  const edge = (v: unknown) => isNumberIn(v, 0.002, MAX_ROW_EDGE)
  if (typeof row.id !== 'string' || row.id.length === 0 || row.shape !== 'box' || row.pallet !== undefined || row.massCenter !== undefined) return false
  if (!isIntegerIn(row.quantity, 1, unitLimit) || !edge(row.length) || !edge(row.width) || !edge(row.height)) return false
  if (typeof row.upright !== 'boolean' || typeof row.stackable !== 'boolean' || typeof row.floorOnly !== 'boolean') return false
  if (row.rotation !== undefined && row.rotation !== 'horizontal' && row.rotation !== 'all') return false
  if (row.cylinderKind !== undefined && row.cylinderKind !== 'bucket' && row.cylinderKind !== 'roll') return false
  if (row.weight !== null && !(isFiniteNumber(row.weight) && row.weight >= 0)) return false
  const limit = row.maxTopLoad
  if (limit !== undefined && limit !== null && !(isFiniteNumber(limit) && limit >= 0 && row.weight !== null)) return false
  if (row.unloadOrder !== undefined && !isIntegerIn(row.unloadOrder, 0, 99)) return false
  if (row.bearingArea !== undefined) {
    const area = row.bearingArea
    if (!(isFiniteNumber(area) && area > 0 && area <= row.length * row.width && effectiveRotation(row) === 'horizontal')) return false
  }
  return true
}

/** Whether the project may take the grid road at all. */
function projectSound(project: Project, unitLimit: number): boolean {
  if (!Array.isArray(project.cargo) || project.cargo.length !== 1 || project.strategy !== 'compact') return false
  if (project.balanceCenter !== undefined && project.balanceCenter !== false) return false
  if (project.floorFirst !== undefined && typeof project.floorFirst !== 'boolean') return false
  if (project.fixedPlacements !== undefined && !(Array.isArray(project.fixedPlacements) && project.fixedPlacements.length === 0)) return false
  const { equipment } = project
  if (!isPlainObject(equipment) || !isIntegerIn(equipment.count, 1, 10)) return false
  if (project.containers !== undefined && !(Array.isArray(project.containers) && project.containers.length === equipment.count)) return false
  if (project.loadingMode !== undefined && project.loadingMode !== 'geometry' && project.loadingMode !== 'straight') return false
  if (project.handlingLift !== undefined && !isNumberIn(project.handlingLift, 0, MAX_HANDLING_LIFT)) return false
  if (project.clearances !== undefined) {
    const c = project.clearances
    if (!isPlainObject(c) || ![c.wall, c.ceiling, c.door].every((v) => isNumberIn(v, 0, MAX_CLEARANCE))) return false
  }
  if (!rowSound(project.cargo[0]!, unitLimit)) return false
  if (!bodySound(equipment)) return false
  return (project.containers ?? []).every(bodySound)
}

/** The best regular grid of the project's one row in container `index`, or undefined. */
export function grid_capacity(project: Project, row: CargoRow, index: number): GridRecord | undefined {
  const body = container_body(project, index)
  if (!bodySound(body)) return undefined
  const { wall, ceiling, door } = clearancesOf(project)
  const { length: L, width: W, height: H, gap } = body
  let y0: number
  let y1: number
  let usableHeight: number
  if (loadingModeOf(project) === 'straight') {
    const lift = handlingLiftOf(project)
    y0 = Math.max(wall, (W - body.doorWidth) / 2 + door)
    y1 = Math.min(W - wall, (W + body.doorWidth) / 2 - door)
    usableHeight = Math.min(H - ceiling, body.doorHeight - door) - lift
  } else {
    y0 = wall
    y1 = W - wall
    usableHeight = H - ceiling
  }
  const quantity = row.quantity
  const weight = row.weight
  const byPayload = weight !== null && weight > 0 ? Math.floor((body.payload + T) / weight) : quantity
  const floorFirst = plansFloorFirst(project)
  let kept: GridRecord | undefined
  for (const o of orientations_of(row)) {
    if (o.width > body.doorWidth - 2 * door + T || o.height > body.doorHeight - door + T) continue
    const nx = Math.min(quantity, Math.max(0, Math.floor((L - 2 * wall + gap + T) / (o.length + gap))))
    const ny = Math.min(quantity, Math.max(0, Math.floor((y1 - y0 + gap + T) / (o.width + gap))))
    let nz: number
    if (row.stackable && !row.floorOnly) nz = Math.min(quantity, Math.max(0, Math.floor((usableHeight + T) / o.height)))
    else nz = o.height <= usableHeight + T ? 1 : 0
    if (typeof row.maxTopLoad === 'number' && weight !== null && weight > 0) nz = Math.min(nz, 1 + Math.floor((row.maxTopLoad + T) / weight))
    const capacity = Math.min(quantity, nx * ny * nz, byPayload)
    const floor = Math.min(capacity, nx * ny)
    if (capacity <= 0) continue
    const better =
      !kept ||
      (floorFirst
        ? floor > kept.floor || (floor === kept.floor && capacity > kept.capacity)
        : capacity > kept.capacity || (capacity === kept.capacity && floor > kept.floor))
    if (better) kept = { container: index, body, orientation: o, startX: wall, startY: y0, nx, ny, nz, capacity, floor, placements: [] }
  }
  return kept
}

/** The whole plan as regular grids, or undefined when the project does not allow one or it cannot hold every unit. */
export function homogeneous_grid(project: Project, unitLimit: number = PLANNING_LIMITS.maxProjectUnits): Plan | undefined {
  const started = performance.now()
  if (!isIntegerIn(unitLimit, 1, PLANNING_LIMITS.maxProjectUnits)) return undefined
  if (!isPlainObject(project) || !projectSound(project, unitLimit)) return undefined
  const row = project.cargo[0]!
  const grids: GridRecord[] = []
  for (let i = 0; i < project.equipment.count; i++) {
    const grid = grid_capacity(project, row, i)
    if (grid) grids.push(grid)
  }
  if (grids.reduce((sum, g) => sum + g.capacity, 0) < row.quantity) return undefined

  let next = 1
  const fillLayer = (g: GridRecord, k: number) => {
    if (k >= g.nz || g.placements.length >= g.capacity) return
    const { length, width, height } = g.orientation
    for (let ix = 0; ix < g.nx; ix++) {
      for (let iy = 0; iy < g.ny; iy++) {
        if (next > row.quantity || g.placements.length >= g.capacity) return
        g.placements.push({
          unitId: `${row.id}:${next}`,
          cargoId: row.id,
          instance: next,
          container: g.container,
          x: g.startX + ix * (length + g.body.gap),
          y: g.startY + iy * (width + g.body.gap),
          z: k * height,
          length,
          width,
          height,
          step: g.placements.length + 1,
        })
        next += 1
      }
    }
  }
  const floorFirst = plansFloorFirst(project)
  if (floorFirst) {
    const layers = Math.max(...grids.map((g) => g.nz))
    for (let k = 0; k < layers; k++) for (const g of grids) fillLayer(g, k)
  } else {
    for (const g of grids) for (let k = 0; k < g.nz; k++) fillLayer(g, k)
  }
  if (next <= row.quantity) return undefined
  return {
    placements: grids.flatMap((g) => g.placements),
    unplaced: [],
    fingerprint: plan_fingerprint(project),
    duration: performance.now() - started,
    floorFirst,
  }
}
