// Pallet building: selected rows of ordinary boxes are stacked deck after deck by the ordinary packer, each
// deck's load centred and balanced, and every full deck becomes a pallet row that keeps its boxes' source
// row ids and instances. The project itself is never changed: the result carries the new cargo list, which
// equals the old one whenever any box found no pallet (the result is then a preview only).

import { PLANNING_LIMITS } from '../core/limits'
import { fill, PlannerError, TOO_MANY_SOURCE_UNITS } from '../core/messages'
import type { CargoRow, Equipment, PalletItem, PalletRecord, PalletSpec, Placement, Project, UnplacedUnit } from '../core/model'
import { pallet_height, pallet_mass, pallet_row_valid } from '../core/pallet'
import { palletUnloadOrder } from '../core/readings'
import { PalletSpecSchema } from '../core/recordSchemas'
import { new_id, source_unit_count } from '../core/records'
import { validate_project } from '../core/validate'
import { verify_plan } from '../core/verify'
import { improve_pallet_balance } from './palletBalance'
import * as T from './palletTexts'
import { solve_variant } from './solvePlan'

const { maxProjectUnits, maxCargoRows, maxGeneralSolverUnits } = PLANNING_LIMITS

export interface PalletBuildOptions {
  spec: PalletSpec
  selectedCargoIds: string[]
  /** True: boxes of different rows with the same unload order share pallets; false: one row per pallet. */
  mixed: boolean
}

export interface PalletBuildResult {
  /** The project's new cargo list; the old one unchanged when anything is unplaced. */
  cargo: CargoRow[]
  /** The new pallet rows, in order of creation. */
  pallets: CargoRow[]
  unplaced: UnplacedUnit[]
  /** Source-language texts. */
  warnings: string[]
  /** The JSON text of the project the calculation started from. */
  sourceProject: string
  /** Number of selected boxes. */
  sourceUnits: number
  duration: number
}

export interface PalletBuildEnvironment {
  /** The name of pallet `number` in the interface language. */
  palletName?: (number: number) => string
  newId?: () => string
}

function fail(message: string): never {
  throw new PlannerError(message)
}

/** The one-unit box copy of a source row that a pallet item carries; optional members only when present. */
export function pallet_box_copy(row: CargoRow): CargoRow {
  const copy: CargoRow = {
    id: row.id,
    name: row.name,
    length: row.length,
    width: row.width,
    height: row.height,
    quantity: 1,
    weight: row.weight,
    shape: 'box',
    color: row.color,
    upright: row.upright,
    stackable: row.stackable,
    floorOnly: row.floorOnly,
    note: row.note,
  }
  if (row.maxTopLoad !== undefined) copy.maxTopLoad = row.maxTopLoad
  if (row.unloadOrder !== undefined) copy.unloadOrder = row.unloadOrder
  if (row.rotation !== undefined) copy.rotation = row.rotation
  if (row.massCenter !== undefined) copy.massCenter = { ...row.massCenter }
  if (row.bearingArea !== undefined) copy.bearingArea = row.bearingArea
  return copy
}

/** The row of one built pallet: an upright, floor-bound box with nothing on top, carrying its record. */
export function pallet_cargo_row(number: number, spec: PalletSpec, items: PalletItem[], env: Required<PalletBuildEnvironment>): CargoRow {
  const first = items[0]!.cargo
  const bare: PalletRecord = { version: 1, number, spec: { ...spec }, items, knownWeight: 0, weight: null, massCenter: null }
  const mass = pallet_mass(bare)
  const record: PalletRecord = { ...bare, knownWeight: mass.knownWeight, weight: mass.weight, massCenter: mass.massCenter }
  const row: CargoRow = {
    id: env.newId(),
    name: env.palletName(number),
    length: spec.length,
    width: spec.width,
    height: pallet_height(record),
    quantity: 1,
    weight: record.weight,
    shape: 'box',
    color: first.color,
    upright: true,
    stackable: false,
    floorOnly: true,
    note: '',
    maxTopLoad: 0,
    unloadOrder: palletUnloadOrder(first),
    rotation: 'horizontal',
  }
  if (mass.massCenter) row.massCenter = { ...mass.massCenter }
  row.pallet = record
  if (!pallet_row_valid(row)) fail(T.PALLET_VALIDATION_FAILED)
  return row
}

/** The selected rows in project order, after the checks of the selection. */
function selectedRows(project: Project, ids: unknown): CargoRow[] {
  const byId = new Map(project.cargo.map((r) => [r.id, r]))
  if (!Array.isArray(ids) || ids.length === 0 || new Set(ids).size !== ids.length || !ids.every((id) => typeof id === 'string' && byId.has(id))) {
    fail(T.PALLET_SELECT_CARGO)
  }
  const chosen = new Set<string>(ids as string[])
  const rows = project.cargo.filter((r) => chosen.has(r.id))
  if (!rows.every((r) => r.shape === 'box' && r.pallet === undefined)) fail(T.PALLET_SELECT_BOXES)
  if ((project.fixedPlacements ?? []).some((p) => chosen.has(p.cargoId))) fail(T.PALLET_UNPIN_FIRST)
  if (project.cargo.reduce((sum, r) => sum + source_unit_count(r), 0) > maxProjectUnits) fail(fill(TOO_MANY_SOURCE_UNITS, maxProjectUnits))
  return rows
}

function checkedSpec(spec: unknown): PalletSpec {
  if (!PalletSpecSchema.safeParse(spec).success) fail(T.PALLET_SPEC_INVALID)
  const checked = spec as PalletSpec
  if (checked.tareWeight === null) fail(T.PALLET_TARE_REQUIRED)
  if (checked.tareWeight >= checked.maxGrossWeight) fail(T.PALLET_GROSS_ABOVE_TARE)
  return checked
}

function warningsFor(rows: readonly CargoRow[]): string[] {
  const warnings: string[] = []
  if (rows.some((r) => r.weight === null)) warnings.push(T.PALLET_WARNING_UNKNOWN_WEIGHT)
  if (rows.some((r) => r.floorOnly)) warnings.push(T.PALLET_WARNING_FLOOR_ONLY)
  warnings.push(T.PALLET_WARNING_CHECK_SEPARATELY)
  return warnings
}

/** Rows sharing pallets: by unload order when mixed, else one group per row; groups in order of their first row. */
function groupsOf(rows: readonly CargoRow[], mixed: boolean): CargoRow[][] {
  if (!mixed) return rows.map((r) => [r])
  const groups = new Map<string, CargoRow[]>()
  for (const r of rows) {
    const key = String(palletUnloadOrder(r))
    const group = groups.get(key)
    if (group) group.push(r)
    else groups.set(key, [r])
  }
  return [...groups.values()]
}

/** Floor-only rows first, then heavier boxes (unknown mass last), then larger boxes, then by id. */
function compareRows(a: CargoRow, b: CargoRow): number {
  if (a.floorOnly !== b.floorOnly) return a.floorOnly ? -1 : 1
  if ((a.weight === null) !== (b.weight === null)) return a.weight === null ? 1 : -1
  if (a.weight !== null && b.weight !== null && a.weight !== b.weight) return b.weight - a.weight
  const volume = (r: CargoRow) => r.length * r.width * r.height
  if (volume(a) !== volume(b)) return volume(b) - volume(a)
  return a.id.localeCompare(b.id)
}

/** The body a pallet is packed in: the deck's footprint up to the height limit, open at one end. */
export function pallet_deck_body(spec: PalletSpec): Equipment {
  const height = spec.maxHeight - spec.deckHeight
  return {
    preset: 'custom',
    name: 'Pallet deck',
    length: spec.length,
    width: spec.width,
    height,
    doorWidth: spec.width,
    doorHeight: height,
    payload: spec.maxGrossWeight - (spec.tareWeight ?? 0),
    count: 1,
    gap: spec.gap,
  }
}

function deckProject(project: Project, spec: PalletSpec, batch: readonly { row: CargoRow; instances: number[] }[]): Project {
  return {
    id: 'pallet-search',
    name: 'Pallet search',
    reference: '',
    origin: '',
    destination: '',
    updatedAt: project.updatedAt,
    cargo: batch.map(({ row, instances }) => ({ ...pallet_box_copy(row), quantity: instances.length })),
    equipment: pallet_deck_body(spec),
    strategy: 'compact',
    floorFirst: true,
    orderMode: 'auto',
  }
}

/** Takes the lowest free pallet number from 1 to 500. */
class PalletNumbers {
  private readonly taken: Set<number>
  constructor(cargo: readonly CargoRow[]) {
    this.taken = new Set(cargo.flatMap((r) => (r.pallet ? [r.pallet.number] : [])))
  }
  next(): number {
    for (let n = 1; n <= maxCargoRows; n++) {
      if (!this.taken.has(n)) {
        this.taken.add(n)
        return n
      }
    }
    return fail(T.PALLET_TOO_MANY)
  }
}

interface GroupOutcome {
  pallets: CargoRow[]
  unplaced: UnplacedUnit[]
}

function buildGroup(project: Project, spec: PalletSpec, group: CargoRow[], numbers: PalletNumbers, env: Required<PalletBuildEnvironment>): GroupOutcome {
  const rows = [...group].sort(compareRows)
  const order = rows.map((r) => r.id)
  const remaining = new Map(rows.map((r) => [r.id, Array.from({ length: r.quantity }, (_, i) => i + 1)]))
  const copies = new Map(rows.map((r) => [r.id, pallet_box_copy(r)]))
  const outcome: GroupOutcome = { pallets: [], unplaced: [] }
  for (let round = 0; round < maxProjectUnits; round++) {
    const batch: { row: CargoRow; instances: number[] }[] = []
    let taken = 0
    for (const row of rows) {
      const left = remaining.get(row.id)!
      const count = Math.min(left.length, maxGeneralSolverUnits - taken)
      if (count > 0) batch.push({ row, instances: left.slice(0, count) })
      taken += count
      if (taken === maxGeneralSolverUnits) break
    }
    if (batch.length === 0) break

    const deck = deckProject(project, spec, batch)
    const plan = solve_variant(deck, 0, order)
    if (!verify_plan(deck, plan)) fail(T.PALLET_VALIDATION_FAILED)
    if (plan.placements.length === 0) {
      for (const { row, instances } of batch) {
        for (const instance of instances) outcome.unplaced.push({ cargoId: row.id, instance, reason: T.PALLET_MISFIT })
        remaining.set(row.id, remaining.get(row.id)!.slice(instances.length))
      }
      continue
    }

    const source = new Map(batch.map((b) => [b.row.id, b.instances]))
    const placed = new Map<string, Set<number>>()
    const items: PalletItem[] = [...plan.placements]
      .sort((a, b) => a.step - b.step)
      .map((p: Placement) => {
        const instance = source.get(p.cargoId)![p.instance - 1]!
        if (!placed.has(p.cargoId)) placed.set(p.cargoId, new Set())
        placed.get(p.cargoId)!.add(instance)
        return {
          sourceCargoId: p.cargoId,
          sourceInstance: instance,
          cargo: copies.get(p.cargoId)!,
          placement: { ...p, unitId: `${p.cargoId}:${instance}`, instance, container: 0 },
        }
      })
    improve_pallet_balance(spec, items)
    outcome.pallets.push(pallet_cargo_row(numbers.next(), spec, items, env))
    for (const [id, instances] of placed) remaining.set(id, remaining.get(id)!.filter((i) => !instances.has(i)))
  }
  return outcome
}

function unitKeys(pallets: readonly CargoRow[], unplaced: readonly UnplacedUnit[]): string[] {
  const keys = pallets.flatMap((r) => r.pallet!.items.map((i) => `${i.sourceCargoId}:${i.sourceInstance}`))
  for (const u of unplaced) keys.push(`${u.cargoId}:${u.instance}`)
  return keys.sort()
}

/** Builds pallets from the selected rows; throws PlannerError with the user's message when it cannot. */
export function build_pallets(project: Project, options: PalletBuildOptions, environment: PalletBuildEnvironment = {}): PalletBuildResult {
  const started = performance.now()
  const env: Required<PalletBuildEnvironment> = {
    palletName: environment.palletName ?? ((n) => fill(T.PALLET_NAME, n)),
    newId: environment.newId ?? new_id,
  }
  const sourceProject = JSON.stringify(project)
  const messages = validate_project(project)
  if (messages.length > 0) fail(messages[0]!)
  const spec = checkedSpec(options.spec)
  const rows = selectedRows(project, options.selectedCargoIds)
  const warnings = warningsFor(rows)

  const numbers = new PalletNumbers(project.cargo)
  const pallets: CargoRow[] = []
  const unplaced: UnplacedUnit[] = []
  for (const group of groupsOf(rows, options.mixed === true)) {
    const outcome = buildGroup(project, spec, group, numbers, env)
    pallets.push(...outcome.pallets)
    unplaced.push(...outcome.unplaced)
  }

  const selected = new Set(rows.map((r) => r.id))
  const cargo = unplaced.length === 0 ? [...project.cargo.filter((r) => !selected.has(r.id)), ...pallets] : project.cargo.map((r) => r)
  const wanted = rows.flatMap((r) => Array.from({ length: r.quantity }, (_, i) => `${r.id}:${i + 1}`)).sort()
  const found = unitKeys(pallets, unplaced)
  const units = (list: readonly CargoRow[]) => list.reduce((sum, r) => sum + source_unit_count(r), 0)
  if (found.length !== wanted.length || found.some((k, i) => k !== wanted[i]) || units(cargo) !== units(project.cargo)) fail(T.PALLET_UNITS_LOST)
  if (unplaced.length === 0) {
    const next: Project = { ...project, cargo }
    if (project.fixedPlacements) next.fixedPlacements = project.fixedPlacements.filter((p) => !selected.has(p.cargoId))
    if (validate_project(next).length > 0) fail(T.PALLET_VALIDATION_FAILED)
  }
  return { cargo, pallets, unplaced, warnings, sourceProject, sourceUnits: wanted.length, duration: performance.now() - started }
}
