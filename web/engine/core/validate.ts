// The one gate every project passes before it is planned, committed, loaded or solved: the list of its
// problems as source-language messages, each once, in the order found. It never changes the project.

import { axle_model_messages } from './axleModel'
import { balance_profile_messages } from './balanceProfile'
import { orientation_allowed, rowsById } from './geometry'
import { identifier_messages } from './identifiers'
import { ContainerLayout } from './layout'
import { MAX_BODY_FIGURE, MAX_CLEARANCE, MAX_GAP, MAX_HANDLING_LIFT, MAX_PLANNING_NOTE_LENGTH, MAX_PLANNING_NOTES, MAX_ROW_EDGE, MAX_STABILITY_ACCELERATION, PLANNING_LIMITS, TOLERANCE } from './limits'
import * as M from './messages'
import { isLanguageCode, type CargoRow, type Placement, type Project } from './model'
import { pallet_row_valid, pallet_rows_consistent } from './pallet'
import { effectiveRotation } from './readings'
import { catalog_references_valid, fleet_options_valid } from './recordSchemas'
import { container_body, source_unit_count, unit_mass } from './records'
import { securing_messages } from './securingRecord'
import { isFiniteNumber, isIntegerIn, isNumberIn, isPlainObject } from './textRules'
import { fitFailures, verify_large_layout } from './verify'

const { maxCargoRows, maxProjectUnits, maxGeneralSolverUnits } = PLANNING_LIMITS
const BODY_FIGURES = ['length', 'width', 'height', 'doorWidth', 'doorHeight', 'payload'] as const
const HEX_COLOUR = /^#[0-9a-fA-F]{6}$/

type Loose = Record<string, unknown>

function positiveEdge(value: unknown): boolean {
  return isFiniteNumber(value) && value > 0 && value <= MAX_ROW_EDGE
}

function rowMessages(row: Loose, seenIds: Set<string>, add: (m: string) => void): void {
  const id = row.id
  if (typeof id !== 'string' || id.length === 0 || seenIds.has(id)) add(M.CARGO_IDS_UNIQUE)
  if (typeof id === 'string') seenIds.add(id)
  if (typeof row.name !== 'string' || row.name.trim().length === 0) add(M.CARGO_NAME_REQUIRED)
  const name = typeof row.name === 'string' ? row.name : ''
  const named = (text: string, ...params: (string | number)[]) => add(M.fill(text, name, ...params))

  const { length, width, height } = row
  if (!positiveEdge(length) || !positiveEdge(width) || !positiveEdge(height)) named(M.ROW_DIMENSIONS_POSITIVE)
  if (row.shape !== 'box' && row.shape !== 'cylinder') named(M.ROW_UNKNOWN_SHAPE)
  if (row.shape === 'cylinder' && width !== length) named(M.ROW_CYLINDER_WIDTH)
  if (!isIntegerIn(row.quantity, 1, maxProjectUnits)) named(M.ROW_QUANTITY_RANGE, maxProjectUnits)
  if (row.weight !== null && !(isFiniteNumber(row.weight) && row.weight >= 0)) named(M.ROW_WEIGHT_NEGATIVE)
  if (typeof row.upright !== 'boolean' || typeof row.stackable !== 'boolean' || typeof row.floorOnly !== 'boolean') named(M.ROW_PLACEMENT_RULES)
  if (typeof row.color !== 'string' || !HEX_COLOUR.test(row.color)) named(M.ROW_INVALID_COLOR)
  if (row.maxTopLoad !== undefined && row.maxTopLoad !== null && !(isFiniteNumber(row.maxTopLoad) && row.maxTopLoad >= 0)) named(M.ROW_INVALID_TOP_LOAD)
  if (row.rotation !== undefined && row.rotation !== 'horizontal' && row.rotation !== 'all') named(M.ROW_UNKNOWN_ROTATION)
  if (row.massCenter !== undefined) {
    const mc = isPlainObject(row.massCenter) ? row.massCenter : {}
    const inside = (v: unknown, edge: unknown) => isFiniteNumber(v) && typeof edge === 'number' && v >= 0 && v <= edge
    if (!inside(mc.x, length) || !inside(mc.y, width) || !inside(mc.z, height)) named(M.ROW_MASS_CENTER_OUTSIDE)
  }
  if (row.bearingArea !== undefined) {
    const area = row.bearingArea
    const base = (length as number) * (width as number)
    const horizontal = effectiveRotation(row as unknown as CargoRow) === 'horizontal'
    if (!isFiniteNumber(area) || area <= 0 || !(area <= base) || row.shape !== 'box' || !horizontal) named(M.ROW_BEARING_AREA)
  }
  if (row.cylinderKind !== undefined && row.cylinderKind !== 'bucket' && row.cylinderKind !== 'roll') named(M.ROW_UNKNOWN_CYLINDER_KIND)
  if (row.unloadOrder !== undefined && !isIntegerIn(row.unloadOrder, 0, 99)) named(M.ROW_UNLOAD_ORDER_RANGE)
}

function bodyMessages(body: Loose, equipment: Loose, add: (m: string) => void): void {
  if (body.containerBalance !== undefined) balance_profile_messages(body.containerBalance, body).forEach(add)
  if (body.floorPressureLimit !== undefined && !(isFiniteNumber(body.floorPressureLimit) && body.floorPressureLimit > 0)) add(M.FLOOR_PRESSURE_POSITIVE)
  for (const key of BODY_FIGURES) {
    const v = body[key]
    if (!isFiniteNumber(v) || v <= 0 || v > MAX_BODY_FIGURE) add(M.VEHICLE_FIGURES_POSITIVE)
  }
  // `equipment.count` is the number of containers; each entry of `containers` is one of them.
  const countOk = body === equipment ? isIntegerIn(equipment.count, 1, 10) : body.count === 1
  if (!countOk) add(M.TRANSPORT_QUANTITY_RANGE)
  if (!isNumberIn(equipment.gap, 0, MAX_GAP) || !isNumberIn(body.gap, 0, MAX_GAP)) add(M.GAP_RANGE)
}

function finitePlacement(p: Loose): boolean {
  return ['x', 'y', 'z', 'length', 'width', 'height'].every((k) => isFiniteNumber(p[k]))
}

/** Pinned units name real units exactly once, in allowed orientations. */
function pinsMatchCargo(project: Project, pins: readonly unknown[]): boolean {
  const rows = rowsById(project.cargo)
  const seen = new Set<string>()
  for (const value of pins) {
    if (!isPlainObject(value)) return false
    const pin = value as unknown as Placement
    const row = typeof pin.cargoId === 'string' ? rows.get(pin.cargoId) : undefined
    if (!row) return false
    if (!isIntegerIn(pin.container, 0, project.equipment.count - 1) || !isIntegerIn(pin.instance, 1, row.quantity)) return false
    const unitId = `${row.id}:${pin.instance}`
    if (pin.unitId !== unitId || seen.has(unitId)) return false
    seen.add(unitId)
    if (!finitePlacement(value) || !orientation_allowed(row, pin)) return false
  }
  return true
}

/** Each container's pins stay within payload and form a valid layout on their own. */
function pinnedLayoutsValid(project: Project, pins: readonly Placement[]): boolean[] {
  const rows = rowsById(project.cargo)
  const large = pins.length > maxGeneralSolverUnits
  const result: boolean[] = []
  for (let c = 0; c < project.equipment.count; c++) {
    const body = container_body(project, c)
    const mine = pins.filter((p) => p.container === c)
    const mass = mine.reduce((sum, p) => sum + unit_mass(rows.get(p.cargoId)!), 0)
    let ok = mass <= body.payload + TOLERANCE
    if (ok && large) ok = verify_large_layout(project, mine, rows, c, false)
    else if (ok) ok = !fitFailures(new ContainerLayout(mine, rows, body.gap), body, project).some(Boolean)
    result.push(ok)
  }
  return result
}

/** The problems of a project as source-language messages; empty when it may be planned. */
export function validate_project(input: unknown): string[] {
  if (!isPlainObject(input) || !Array.isArray(input.cargo) || !isPlainObject(input.equipment)) return [M.INVALID_PROJECT_FORMAT]
  const project = input as Loose & { cargo: unknown[]; equipment: Loose }
  const messages: string[] = []
  const seenMessages = new Set<string>()
  const add = (m: string) => {
    if (seenMessages.has(m)) return
    seenMessages.add(m)
    messages.push(m)
  }

  if (project.securing !== undefined) securing_messages(project.securing).forEach(add)
  if (project.unitIdentifiers !== undefined) identifier_messages(project.unitIdentifiers).forEach(add)
  if (project.cargo.length > maxCargoRows) return [M.fill(M.TOO_MANY_ROWS, maxCargoRows)]
  if (!project.cargo.every(isPlainObject)) return [M.INVALID_PROJECT_FORMAT]
  const rows = project.cargo as Loose[]

  let sourceUnits = 0
  for (const row of rows) {
    const pallet = row.pallet
    const items = isPlainObject(pallet) && Array.isArray(pallet.items) ? pallet.items.length : 1
    const quantity = Number.isSafeInteger(row.quantity) && (row.quantity as number) > 0 ? (row.quantity as number) : 1
    sourceUnits += items * quantity
  }
  const tooManySourceUnits = M.fill(M.TOO_MANY_SOURCE_UNITS, maxProjectUnits)
  if (sourceUnits > maxProjectUnits) return [tooManySourceUnits]

  if (project.catalogReferences !== undefined && !catalog_references_valid(project.catalogReferences)) add(M.INVALID_CATALOG_REFERENCE)

  const containers = Array.isArray(project.containers) ? (project.containers as unknown[]) : undefined
  const bodies: Loose[] = [project.equipment, ...(containers ?? []).map((b) => (isPlainObject(b) ? b : {}))]
  for (const body of bodies) if (body.axles !== undefined) axle_model_messages(body.axles).forEach(add)

  const typedRows = rows as unknown as CargoRow[]
  if (typedRows.every((r) => pallet_row_valid(r))) {
    if (typedRows.some((r) => r.pallet !== undefined) && !pallet_rows_consistent(typedRows)) add(M.INVALID_PALLET_CONTENTS)
    if (typedRows.reduce((sum, r) => sum + source_unit_count(r), 0) > maxProjectUnits) add(tooManySourceUnits)
  } else {
    add(M.INVALID_PALLET_ASSEMBLY)
  }

  if (project.fleetComparison !== undefined && !fleet_options_valid(project.fleetComparison)) add(M.INVALID_FLEET_SETTINGS)
  if (project.unitSystem !== undefined && project.unitSystem !== 'metric' && project.unitSystem !== 'imperial') add(M.UNKNOWN_UNIT_SYSTEM)
  if (project.documentLanguage !== undefined && !isLanguageCode(project.documentLanguage)) add(M.UNKNOWN_DOCUMENT_LANGUAGE)
  if (project.documentSecondaryLanguage !== undefined && !isLanguageCode(project.documentSecondaryLanguage)) add(M.UNKNOWN_SECOND_DOCUMENT_LANGUAGE)
  if (project.planningNotes !== undefined) {
    const notes = project.planningNotes
    const sound =
      Array.isArray(notes) &&
      notes.length <= MAX_PLANNING_NOTES &&
      notes.every((n) => typeof n === 'string' && n.trim().length > 0 && n.length <= MAX_PLANNING_NOTE_LENGTH)
    if (!sound) add(M.INVALID_PLANNING_NOTES)
  }
  if (project.containers !== undefined && !(containers && containers.length === project.equipment.count)) add(M.CONTAINER_LIST_MISMATCH)
  for (const body of bodies) bodyMessages(body, project.equipment, add)

  const seenIds = new Set<string>()
  for (const row of rows) rowMessages(row, seenIds, add)

  const quantities = rows.reduce((sum, r) => sum + (isFiniteNumber(r.quantity) ? r.quantity : 0), 0)
  if (quantities > maxProjectUnits) add(M.fill(M.TOO_MANY_UNITS, maxProjectUnits))
  if (project.strategy !== 'compact' && project.strategy !== 'balanced') add(M.UNKNOWN_STRATEGY)
  if (project.distribution !== undefined && !['volume', 'weight', 'combined'].includes(project.distribution as string)) add(M.UNKNOWN_DISTRIBUTION)
  if (project.orderMode !== undefined && project.orderMode !== 'auto' && project.orderMode !== 'list') add(M.UNKNOWN_ORDER_MODE)
  if (project.balanceCenter !== undefined && typeof project.balanceCenter !== 'boolean') add(M.INVALID_BALANCE_CENTER)
  if (project.floorFirst !== undefined && typeof project.floorFirst !== 'boolean') add(M.INVALID_FLOOR_FIRST)
  if (project.clearances !== undefined) {
    const c = isPlainObject(project.clearances) ? project.clearances : {}
    if (![c.wall, c.ceiling, c.door].every((v) => isNumberIn(v, 0, MAX_CLEARANCE))) add(M.CLEARANCES_RANGE)
  }
  if (project.loadingMode !== undefined && project.loadingMode !== 'geometry' && project.loadingMode !== 'straight') add(M.UNKNOWN_LOADING_MODE)
  if (project.handlingLift !== undefined && !isNumberIn(project.handlingLift, 0, MAX_HANDLING_LIFT)) add(M.HANDLING_LIFT_RANGE)
  if (project.stabilityAcceleration !== undefined) {
    const a = project.stabilityAcceleration
    if (!isFiniteNumber(a) || a <= 0 || a > MAX_STABILITY_ACCELERATION) add(M.STABILITY_ACCELERATION_RANGE)
  }
  const massMatters =
    project.balanceCenter === true || (project.strategy === 'balanced' && (project.distribution === 'weight' || project.distribution === 'combined'))
  if (rows.length > 0 && massMatters) {
    const total = typedRows.reduce((sum, r) => sum + unit_mass(r) * (r.quantity as number), 0)
    if (typedRows.some((r) => r.weight === null) || !(total > 0)) add(M.WEIGHTS_REQUIRED)
  }

  if (project.fixedPlacements !== undefined) {
    const pins = project.fixedPlacements
    if (!Array.isArray(pins) || pins.length > maxProjectUnits) {
      add(M.INVALID_FIXED_PLACEMENTS)
    } else if (messages.length === 0) {
      const typed = project as unknown as Project
      if (!pinsMatchCargo(typed, pins)) add(M.FIXED_PLACEMENTS_MISMATCH)
      else if (pinnedLayoutsValid(typed, pins as Placement[]).some((ok) => !ok)) add(M.FIXED_LAYOUT_INVALID)
    }
  }
  return messages
}

