// The loading instructions as plain data: each vehicle's units in step order, cut into stages, with runs
// of identical boxes merged into rows for long plans, and the plan code that ties the paper to the plan.
// No document, DOM or clock here.
import { canonical_json } from '../../engine/core/fingerprint'
import { TOLERANCE } from '../../engine/core/limits'
import type { CargoRow, Equipment, Placement, Plan, Project, UnplacedUnit } from '../../engine/core/model'
import { orientationCodeOf } from '../../engine/core/readings'
import { container_body, place_count } from '../../engine/core/records'
import { sha256Hex } from '../../engine/core/securing'

const DEFAULT_UNITS_PER_STAGE = 6
const COMPACT_ABOVE_UNITS = 500
const MAX_ROW_UNITS = 120
export const NAME_LIMIT = 85

export interface InstructionUnit {
  placement: Placement
  row: CargoRow
  /** The cargo row's number, from 1. */
  rowNumber: number
  pinned: boolean
  /** Steps of the units it stands on, ascending; empty on the floor. */
  supportSteps: number[]
}

export interface InstructionRow {
  units: InstructionUnit[]
  axis: 'x' | 'y' | null
  increment: number
}

export interface InstructionStage {
  number: number
  firstStep: number
  lastStep: number
  /** Placements loaded in earlier stages of the vehicle. */
  before: Placement[]
  units: InstructionUnit[]
  rows: InstructionRow[]
  compact: boolean
  remainingAfter: number
}

export interface InstructionVehicle {
  index: number
  equipment: Equipment
  placements: Placement[]
  units: InstructionUnit[]
  stages: InstructionStage[]
}

export interface InstructionModel {
  vehicles: InstructionVehicle[]
  compact: boolean
  totals: { units: number; placed: number; stages: number }
  unplaced: (UnplacedUnit & { rowNumber: number; row: CargoRow | undefined })[]
}

const same = (a: number, b: number) => Math.abs(a - b) <= TOLERANCE

/** The stage size of compact mode for a vehicle of `units` units. */
export function compact_stage_size(units: number): number {
  return Math.min(MAX_ROW_UNITS, Math.max(24, Math.ceil(units / 30)))
}

function overlapsInPlan(a: Placement, b: Placement): boolean {
  return a.x < b.x + b.length - TOLERANCE && b.x < a.x + a.length - TOLERANCE && a.y < b.y + b.width - TOLERANCE && b.y < a.y + a.width - TOLERANCE
}

/** For each placement of one vehicle, the steps of the placements whose top carries it. */
function supportSteps(placements: readonly Placement[]): Map<Placement, number[]> {
  const byTop = new Map<number, Placement[]>()
  const key = (z: number) => Math.round(z * 100)
  for (const p of placements) {
    const k = key(p.z + p.height)
    const list = byTop.get(k) ?? []
    list.push(p)
    byTop.set(k, list)
  }
  const result = new Map<Placement, number[]>()
  for (const p of placements) {
    if (p.z <= TOLERANCE) {
      result.set(p, [])
      continue
    }
    const below = [key(p.z) - 1, key(p.z), key(p.z) + 1].flatMap((k) => byTop.get(k) ?? [])
    const steps = below.filter((q) => q !== p && same(q.z + q.height, p.z) && overlapsInPlan(p, q)).map((q) => q.step)
    result.set(p, [...new Set(steps)].sort((a, b) => a - b))
  }
  return result
}

function rowAccepts(row: InstructionRow, unit: InstructionUnit): boolean {
  const first = row.units[0]!
  const last = row.units.at(-1)!
  const p = unit.placement
  const f = first.placement
  if (row.units.length >= MAX_ROW_UNITS) return false
  if (unit.row.shape !== 'box' || unit.row.massCenter !== undefined || unit.row.pallet !== undefined) return false
  if (unit.row !== first.row || unit.pinned !== first.pinned) return false
  if (!same(p.length, f.length) || !same(p.width, f.width) || !same(p.height, f.height) || !same(p.z, f.z)) return false
  if (orientationCodeOf(p) !== orientationCodeOf(f)) return false
  if (p.step !== last.placement.step + 1 || p.instance !== last.placement.instance + 1) return false
  if (row.units.length === 1) return (same(p.y, f.y) && !same(p.x, f.x)) || (same(p.x, f.x) && !same(p.y, f.y))
  const n = row.units.length
  if (row.axis === 'x') return same(p.y, f.y) && same(p.x, f.x + row.increment * n)
  return same(p.x, f.x) && same(p.y, f.y + row.increment * n)
}

/** Consecutive units that load as one run: same row, size, height, orientation, steps and instances in sequence, on one line. */
export function build_rows(units: readonly InstructionUnit[]): InstructionRow[] {
  const rows: InstructionRow[] = []
  for (const unit of units) {
    const last = rows.at(-1)
    if (last && rowAccepts(last, unit)) {
      if (last.units.length === 1) {
        const f = last.units[0]!.placement
        const p = unit.placement
        last.axis = same(p.y, f.y) ? 'x' : 'y'
        last.increment = last.axis === 'x' ? p.x - f.x : p.y - f.y
      }
      last.units.push(unit)
    } else {
      rows.push({ units: [unit], axis: null, increment: 0 })
    }
  }
  return rows
}

/** The units of one vehicle cut into stages: whole rows in compact mode, else slices of `perStage` units. */
export function build_stages(units: readonly InstructionUnit[], compact: boolean, perStage: number): InstructionStage[] {
  const groups: InstructionUnit[][] = []
  if (compact) {
    const size = compact_stage_size(units.length)
    let current: InstructionUnit[] = []
    for (const row of build_rows(units)) {
      if (current.length > 0 && (current.length >= size || current.length + row.units.length > MAX_ROW_UNITS)) {
        groups.push(current)
        current = []
      }
      current.push(...row.units)
    }
    if (current.length > 0) groups.push(current)
  } else {
    for (let at = 0; at < units.length; at += perStage) groups.push(units.slice(at, at + perStage))
  }
  let loaded = 0
  return groups.map((group, i) => {
    const before = units.slice(0, loaded).map((u) => u.placement)
    loaded += group.length
    return {
      number: i + 1,
      firstStep: group[0]!.placement.step,
      lastStep: group.at(-1)!.placement.step,
      before,
      units: group,
      rows: compact ? build_rows(group) : group.map((u) => ({ units: [u], axis: null, increment: 0 })),
      compact,
      remainingAfter: units.length - loaded,
    }
  })
}

/** The model of a project and its plan; `perStage` undefined means the default and allows compact mode. */
export function build_instruction_model(project: Project, plan: Plan, perStage?: number): InstructionModel {
  const rowNumber = new Map(project.cargo.map((row, i) => [row.id, i + 1]))
  const rows = new Map(project.cargo.map((row) => [row.id, row]))
  const pinned = new Set((project.fixedPlacements ?? []).map((p) => p.unitId))
  const totalUnits = place_count(project.cargo)
  const compact = perStage === undefined && totalUnits > COMPACT_ABOVE_UNITS
  const size = perStage ?? DEFAULT_UNITS_PER_STAGE
  const vehicles: InstructionVehicle[] = []
  for (let index = 0; index < project.equipment.count; index++) {
    const placements = plan.placements.filter((p) => p.container === index).sort((a, b) => a.step - b.step)
    const supports = supportSteps(placements)
    const units = placements.map((placement) => ({
      placement,
      row: rows.get(placement.cargoId)!,
      rowNumber: rowNumber.get(placement.cargoId) ?? 0,
      pinned: pinned.has(placement.unitId),
      supportSteps: supports.get(placement) ?? [],
    }))
    vehicles.push({ index, equipment: container_body(project, index), placements, units, stages: build_stages(units, compact, size) })
  }
  return {
    vehicles,
    compact,
    totals: { units: totalUnits, placed: plan.placements.length, stages: vehicles.reduce((n, v) => n + v.stages.length, 0) },
    unplaced: plan.unplaced.map((u) => ({ ...u, rowNumber: rowNumber.get(u.cargoId) ?? 0, row: rows.get(u.cargoId) })),
  }
}

const byCode = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0)

/** 12 upper-case hex digits: the first 6 bytes of the SHA-256 of the project and the plan's layout in a fixed order. */
export async function plan_code(project: Project, plan: Plan): Promise<string> {
  const placements = [...plan.placements].sort((a, b) => a.container - b.container || a.step - b.step)
  const unplaced = [...plan.unplaced].sort((a, b) => byCode(a.cargoId, b.cargoId) || a.instance - b.instance)
  const text = JSON.stringify(canonical_json({ project, placements, unplaced }))
  return (await sha256Hex(text)).slice(0, 12).toUpperCase()
}

/** Consecutive steps merged into ranges: [3, 4, 5, 9] → "3–5, 9". */
export function step_ranges(steps: readonly number[]): string {
  const parts: string[] = []
  let start: number | undefined
  let prev: number | undefined
  for (const s of steps) {
    if (start !== undefined && prev !== undefined && s === prev + 1) {
      prev = s
      continue
    }
    if (start !== undefined) parts.push(start === prev ? `${start}` : `${start}–${prev}`)
    start = s
    prev = s
  }
  if (start !== undefined) parts.push(start === prev ? `${start}` : `${start}–${prev}`)
  return parts.join(', ')
}

/** A name cut to the limit with "…". */
export function cut_name(name: string, limit = NAME_LIMIT): string {
  return name.length > limit ? `${name.slice(0, limit - 1)}…` : name
}

/** The L/W/H directions after rotation: for each original axis, the container axis it points along and its sign. */
export function original_axes(orientationCode: string | undefined): string {
  const [permutation = 'xyz', signs] = (orientationCode ?? 'xyz:+++').split(':')
  const mirrored = permutation === 'yxz' || permutation === 'xzy' || permutation === 'zyx'
  const sign = signs && /^[+-]{3}$/.test(signs) ? signs : mirrored ? '-++' : '+++'
  return ['L', 'W', 'H'].map((name, i) => `${name}→${sign[i]}${(permutation[i] ?? 'x').toUpperCase()}`).join(', ')
}
