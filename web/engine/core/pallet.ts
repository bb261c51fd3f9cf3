// The rules that make a built pallet row valid, the figures derived from its record, and where its deck
// and items stand once the pallet is placed.

import { collides, is_supported, orientation_allowed, oriented_mass_center, supporters_of, type RowLookup } from './geometry'
import { PALLET_TOLERANCE, PLANNING_LIMITS, TOLERANCE as T } from './limits'
import type { CargoRow, PalletItem, PalletRecord, Placement, Vec3 } from './model'
import { effectiveRotation, hasTopLoadLimit, palletUnloadOrder, parseOrientationCode } from './readings'
import { PalletRecordSchema } from './recordSchemas'
import { isIntegerIn, isPlainObject } from './textRules'

export interface PalletMass {
  knownWeight: number
  weight: number | null
  massCenter: Vec3 | null
}

/** Known mass, full mass and centre of gravity of a pallet; unknown unless the tare and every item mass are known. */
export function pallet_mass(record: PalletRecord): PalletMass {
  const { spec } = record
  let knownWeight = spec.tareWeight ?? 0
  let complete = spec.tareWeight !== null
  for (const item of record.items) {
    if (item.cargo.weight === null) complete = false
    else knownWeight += item.cargo.weight
  }
  if (!complete) return { knownWeight, weight: null, massCenter: null }
  const deckCentre = { x: spec.length / 2, y: spec.width / 2, z: spec.deckHeight / 2 }
  if (knownWeight === 0) return { knownWeight, weight: knownWeight, massCenter: deckCentre }
  const tare = spec.tareWeight ?? 0
  const moment = { x: tare * deckCentre.x, y: tare * deckCentre.y, z: tare * deckCentre.z }
  for (const item of record.items) {
    const w = item.cargo.weight ?? 0
    const c = oriented_mass_center(item.cargo, item.placement)
    moment.x += w * c.x
    moment.y += w * c.y
    moment.z += w * (c.z + spec.deckHeight)
  }
  return { knownWeight, weight: knownWeight, massCenter: { x: moment.x / knownWeight, y: moment.y / knownWeight, z: moment.z / knownWeight } }
}

/** Deck height plus the highest item top. */
export function pallet_height(record: PalletRecord): number {
  let top = 0
  for (const item of record.items) top = Math.max(top, item.placement.z + item.placement.height)
  return record.spec.deckHeight + top
}

export interface PalletBalance {
  target: { x: number; y: number }
  center: Vec3 | null
  offset: { x: number; y: number } | null
}

export function pallet_balance(record: PalletRecord): PalletBalance {
  const target = { x: record.spec.length / 2, y: record.spec.width / 2 }
  const center = record.massCenter
  return { target, center, offset: center ? { x: center.x - target.x, y: center.y - target.y } : null }
}

function near(a: number, b: number): boolean {
  return Math.abs(a - b) <= PALLET_TOLERANCE
}

function nullOrNear(a: number | null | undefined, b: number | null): boolean {
  if (a === null || a === undefined || b === null) return (a ?? null) === b
  return near(a, b)
}

function vecNear(a: Vec3 | null | undefined, b: Vec3 | null): boolean {
  if (!a || !b) return (a ?? null) === b
  return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z)
}

function massCenterInside(row: CargoRow): boolean {
  const mc = row.massCenter
  return !mc || (mc.x >= 0 && mc.x <= row.length && mc.y >= 0 && mc.y <= row.width && mc.z >= 0 && mc.z <= row.height)
}

function itemValid(item: PalletItem, record: PalletRecord): boolean {
  const { cargo, placement: p } = item
  const { spec } = record
  return (
    cargo.id === item.sourceCargoId &&
    p.cargoId === cargo.id &&
    p.instance === item.sourceInstance &&
    cargo.name.trim().length > 0 &&
    orientation_allowed(cargo, p) &&
    massCenterInside(cargo) &&
    (cargo.bearingArea === undefined || (cargo.bearingArea <= cargo.length * cargo.width && effectiveRotation(cargo) === 'horizontal')) &&
    p.x >= -T &&
    p.y >= -T &&
    p.z >= -T &&
    p.x + p.length <= spec.length + T &&
    p.y + p.width <= spec.width + T &&
    p.z + p.height <= spec.maxHeight - spec.deckHeight + T
  )
}

/** Members resting on `base` directly or through others: everything reachable upward through the supporter links. */
export function restingOn(base: number, supportersOf: readonly (readonly number[])[]): Set<number> {
  const children: number[][] = supportersOf.map(() => [])
  supportersOf.forEach((supporters, i) => supporters.forEach((s) => children[s]?.push(i)))
  const found = new Set<number>()
  const queue = [base]
  while (queue.length > 0) {
    for (const child of children[queue.pop()!] ?? []) {
      if (child === base || found.has(child)) continue
      found.add(child)
      queue.push(child)
    }
  }
  return found
}

export function pallet_record_valid(record: unknown): boolean {
  if (!PalletRecordSchema.safeParse(record).success) return false
  const pallet = record as PalletRecord
  const items = pallet.items
  const order = palletUnloadOrder(items[0]!.cargo)
  if (items.some((item) => palletUnloadOrder(item.cargo) !== order)) return false

  const unitIds = new Set<string>()
  const cargoText = new Map<string, string>()
  for (const item of items) {
    if (!itemValid(item, pallet)) return false
    const unitId = `${item.cargo.id}:${item.sourceInstance}`
    if (item.placement.unitId !== unitId || unitIds.has(unitId)) return false
    unitIds.add(unitId)
    // Member order counts: two copies of one source row must be the same record.
    const text = JSON.stringify(item.cargo)
    const seen = cargoText.get(item.cargo.id)
    if (seen !== undefined && seen !== text) return false
    cargoText.set(item.cargo.id, text)
  }

  const steps = items.map((i) => i.placement.step).sort((a, b) => a - b)
  if (steps.some((s, i) => s !== i + 1)) return false

  const rows: RowLookup = new Map(items.map((i) => [i.cargo.id, i.cargo]))
  const placements = items.map((i) => i.placement)
  const supportersOf: number[][] = []
  for (let i = 0; i < items.length; i++) {
    const p = placements[i]!
    const row = items[i]!.cargo
    const others = placements.filter((_, j) => j !== i)
    const earlier = others.filter((q) => q.step < p.step)
    if (!is_supported(p, row, others, rows) || !is_supported(p, row, earlier, rows)) return false
    for (let j = 0; j < items.length; j++) {
      if (j === i) continue
      const q = placements[j]!
      const stacked = q.z + q.height <= p.z + T || p.z + p.height <= q.z + T
      if (collides(p, row, q, items[j]!.cargo, stacked ? 0 : pallet.spec.gap)) return false
    }
    supportersOf.push(supporters_of(p, row, others, rows).map((s) => placements.indexOf(s)))
  }

  for (let i = 0; i < items.length; i++) {
    const limit = items[i]!.cargo.maxTopLoad
    if (!hasTopLoadLimit(items[i]!.cargo)) continue
    let load = 0
    for (const j of restingOn(i, supportersOf)) {
      const w = items[j]!.cargo.weight
      if (w === null) return false
      load += w
    }
    if (load > (limit as number) + T) return false
  }

  const mass = pallet_mass(pallet)
  return (
    mass.knownWeight <= pallet.spec.maxGrossWeight + T &&
    near(pallet.knownWeight, mass.knownWeight) &&
    nullOrNear(pallet.weight, mass.weight) &&
    vecNear(pallet.massCenter, mass.massCenter)
  )
}

/** True for a row without a pallet; a pallet row is one floor-bound upright box carrying a valid record. */
export function pallet_row_valid(row: CargoRow): boolean {
  const pallet = row.pallet
  if (pallet === undefined) return true
  if (!pallet_record_valid(pallet)) return false
  const { spec } = pallet
  const mass = pallet_mass(pallet)
  return (
    row.shape === 'box' &&
    row.quantity === 1 &&
    row.upright === true &&
    row.rotation === 'horizontal' &&
    row.floorOnly === true &&
    row.stackable === false &&
    row.maxTopLoad === 0 &&
    (row.bearingArea === undefined ||
      (Number.isFinite(row.bearingArea) && row.bearingArea > 0 && row.bearingArea <= spec.length * spec.width)) &&
    near(row.length, spec.length) &&
    near(row.width, spec.width) &&
    near(row.height, pallet_height(pallet)) &&
    nullOrNear(row.weight, mass.weight) &&
    (mass.massCenter === null ? row.massCenter === undefined : vecNear(row.massCenter, mass.massCenter)) &&
    palletUnloadOrder(row) === palletUnloadOrder(pallet.items[0]!.cargo)
  )
}

/** Pallet rows valid with distinct numbers, and every source unit of the project counted once. */
export function pallet_rows_consistent(rows: readonly unknown[]): boolean {
  const numbers = new Set<number>()
  const units = new Set<string>()
  const add = (key: string) => {
    if (units.has(key)) return false
    units.add(key)
    return units.size <= PLANNING_LIMITS.maxProjectUnits
  }
  for (const value of rows) {
    if (!isPlainObject(value) || !isIntegerIn(value.quantity, 1, PLANNING_LIMITS.maxProjectUnits)) return false
    const row = value as unknown as CargoRow
    if (row.pallet !== undefined) {
      if (!pallet_row_valid(row) || numbers.has(row.pallet.number)) return false
      numbers.add(row.pallet.number)
      for (const item of row.pallet.items) if (!add(`${item.sourceCargoId}:${item.sourceInstance}`)) return false
    } else {
      for (let i = 1; i <= row.quantity; i++) if (!add(`${row.id}:${i}`)) return false
    }
  }
  return true
}

/** A box in the container frame, centimetres. */
export type CmBox = Pick<Placement, 'x' | 'y' | 'z' | 'length' | 'width' | 'height'>

/** The deck of a placed pallet, or one of its items in the item's own colour. */
export type PalletPart = { kind: 'deck'; box: CmBox } | { kind: 'item'; box: CmBox; colour: string }

/** A pallet row's deck and items in the container frame, turned with the placement. */
export function pallet_interior_boxes(row: CargoRow, placement: Placement): PalletPart[] {
  const pallet = row.pallet
  if (!pallet) return []
  const code =
    placement.orientationCode ??
    (Math.abs(placement.length - row.length) < 1e-9 && Math.abs(placement.width - row.width) < 1e-9 ? 'xyz:+++' : 'yxz:-++')
  const parsed = parseOrientationCode(code) ?? parseOrientationCode('xyz:+++')!
  const edges = [row.length, row.width, row.height]
  const mapPoint = (own: [number, number, number]): [number, number, number] =>
    [0, 1, 2].map((k) => {
      const a = parsed.axes[k as 0 | 1 | 2]
      return parsed.signs[k as 0 | 1 | 2] > 0 ? own[a]! : edges[a]! - own[a]!
    }) as [number, number, number]
  const turn = (b: CmBox): CmBox => {
    const lo = [Infinity, Infinity, Infinity]
    const hi = [-Infinity, -Infinity, -Infinity]
    for (const cx of [b.x, b.x + b.length])
      for (const cy of [b.y, b.y + b.width])
        for (const cz of [b.z, b.z + b.height]) {
          const p = mapPoint([cx, cy, cz])
          for (let k = 0; k < 3; k++) {
            lo[k] = Math.min(lo[k]!, p[k]!)
            hi[k] = Math.max(hi[k]!, p[k]!)
          }
        }
    return { x: placement.x + lo[0]!, y: placement.y + lo[1]!, z: placement.z + lo[2]!, length: hi[0]! - lo[0]!, width: hi[1]! - lo[1]!, height: hi[2]! - lo[2]! }
  }
  const deckHeight = pallet.spec.deckHeight
  const parts: PalletPart[] = [{ kind: 'deck', box: turn({ x: 0, y: 0, z: 0, length: row.length, width: row.width, height: deckHeight }) }]
  for (const item of pallet.items) {
    const p = item.placement
    parts.push({ kind: 'item', box: turn({ x: p.x, y: p.y, z: p.z + deckHeight, length: p.length, width: p.width, height: p.height }), colour: item.cargo.color })
  }
  return parts
}
