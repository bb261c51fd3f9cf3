// The project edits a proposal may carry: a cargo field, a planning setting, a container's type, the vehicle
// count, a saved preference, and pins. Each works on the copy it is given and throws the user's message.

import { TOLERANCE } from '../core/limits'
import { PlannerError } from '../core/messages'
import type { Equipment, Placement, Plan, Project } from '../core/model'
import { findBody } from '../core/catalogue'
import { container_body } from '../core/records'
import type { PersonalAIAction } from './personalAiReply'
import * as T from './proposalTexts'

type Action<K extends PersonalAIAction['type']> = Extract<PersonalAIAction, { type: K }>

const NUMERIC = new Set(['length', 'width', 'height', 'quantity', 'weight', 'maxTopLoad', 'unloadOrder'])
const NULLABLE = new Set(['weight', 'maxTopLoad'])
const TOGGLES = new Set(['upright', 'stackable', 'floorOnly'])

/** Sets one field of a cargo row, with the fields that follow it. */
export function edit_cargo_field(project: Project, action: Action<'cargo'>): void {
  const row = project.cargo.find((r) => r.id === action.cargoId)
  if (!row) throw new PlannerError(T.CARGO_NOT_FOUND)
  const { field, value } = action
  const record = row as unknown as Record<string, unknown>
  if (NUMERIC.has(field)) {
    if (!(typeof value === 'number' || (value === null && NULLABLE.has(field)))) throw new PlannerError(T.CARGO_NEEDS_NUMBER)
  } else if (TOGGLES.has(field)) {
    if (typeof value !== 'boolean') throw new PlannerError(T.CARGO_NEEDS_TOGGLE)
  } else if (typeof value !== 'string') {
    throw new PlannerError(T.CARGO_INVALID_VALUE)
  }
  record[field] = value
  if (field === 'upright') row.rotation = value === true ? 'horizontal' : 'all'
  if (field === 'rotation') row.upright = value === 'horizontal'
  if (row.shape === 'cylinder') row.width = row.length
}

const SETTING_VALUES: Record<string, readonly string[]> = {
  strategy: ['compact', 'balanced'],
  distribution: ['volume', 'weight', 'combined'],
  loadingMode: ['geometry', 'straight'],
}

export function apply_setting(project: Project, action: Action<'setting'>): void {
  const record = project as unknown as Record<string, unknown>
  if (action.field === 'floorFirst' || action.field === 'balanceCenter') {
    if (typeof action.value !== 'boolean') throw new PlannerError(T.SETTING_NEEDS_TOGGLE)
  } else if (typeof action.value !== 'string' || !SETTING_VALUES[action.field]!.includes(action.value)) {
    throw new PlannerError(T.SETTING_UNKNOWN_VALUE)
  }
  record[action.field] = action.value
}

/** One entry per vehicle, each with count 1. */
function vehicleList(project: Project): Equipment[] {
  return Array.from({ length: project.equipment.count }, (_, i) => ({ ...structuredClone(container_body(project, i)), count: 1 }))
}

function storeVehicles(project: Project, list: Equipment[]): void {
  project.containers = list
  project.equipment = { ...structuredClone(list[0]!), count: list.length }
}

export function apply_container(project: Project, action: Action<'container'>): void {
  const preset = action.preset === 'custom' ? undefined : findBody(action.preset)
  if (!preset || action.index >= project.equipment.count) throw new PlannerError(T.CONTAINER_UNKNOWN)
  const list = vehicleList(project)
  list[action.index] = { ...structuredClone(preset), count: 1, gap: list[action.index]!.gap }
  storeVehicles(project, list)
}

/** The vehicle count; added vehicles repeat the last one. */
export function set_vehicle_count(project: Project, count: number): void {
  if (project.containers === undefined) {
    project.equipment = { ...project.equipment, count }
    return
  }
  const list = vehicleList(project).slice(0, count)
  while (list.length < count) list.push(structuredClone(list[list.length - 1]!))
  storeVehicles(project, list)
}

export function apply_memory(project: Project, action: Action<'memory'>): void {
  const notes = project.planningNotes ?? []
  if (action.remove) {
    if (!notes.includes(action.text)) throw new PlannerError(T.MEMORY_MISSING)
    project.planningNotes = notes.filter((n) => n !== action.text)
    if (project.planningNotes.length === 0) delete project.planningNotes
  } else if (!notes.includes(action.text)) {
    project.planningNotes = [...notes, action.text]
  }
}

function placedUnit(plan: Plan, unitId: string): Placement {
  const placement = plan.placements.find((p) => p.unitId === unitId)
  if (!placement) throw new PlannerError(T.UNIT_NOT_IN_LAYOUT)
  return placement
}

export function unpin_units(project: Project, plan: Plan, unitIds: readonly string[]): void {
  for (const id of unitIds) placedUnit(plan, id)
  const drop = new Set(unitIds)
  const kept = (project.fixedPlacements ?? []).filter((p) => !drop.has(p.unitId))
  if (kept.length > 0) project.fixedPlacements = kept
  else delete project.fixedPlacements
}

const overlap = (a0: number, a1: number, b0: number, b1: number) => Math.min(a1, b1) - Math.max(a0, b0) > TOLERANCE

/** Whether `top` stands on `below`: same container, its base on the other's top, the footprints overlapping. */
export function rests_on(top: Placement, below: Placement): boolean {
  return (
    top.unitId !== below.unitId &&
    top.container === below.container &&
    Math.abs(top.z - (below.z + below.height)) <= TOLERANCE &&
    overlap(top.x, top.x + top.length, below.x, below.x + below.length) &&
    overlap(top.y, top.y + top.width, below.y, below.y + below.width)
  )
}

/** The units that carry `unit` directly. */
export function carriers_of(unit: Placement, plan: Plan): Placement[] {
  return plan.placements.filter((p) => rests_on(unit, p))
}

/** Pins each unit and, first, every unit it rests on, recursively. */
export function pin_units(project: Project, plan: Plan, unitIds: readonly string[]): void {
  const pins = [...(project.fixedPlacements ?? [])]
  const pinned = new Set(pins.map((p) => p.unitId))
  const pin = (unit: Placement) => {
    if (pinned.has(unit.unitId)) return
    pinned.add(unit.unitId)
    for (const carrier of carriers_of(unit, plan)) pin(carrier)
    pins.push(structuredClone(unit))
  }
  for (const id of unitIds) pin(placedUnit(plan, id))
  project.fixedPlacements = pins
}
