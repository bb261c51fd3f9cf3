import { describe, expect, it } from 'vitest'
import { at, palletRow, row } from '../../tests/planner/fixtures'
import type { CargoRow, PalletRecord } from './model'
import { pallet_balance, pallet_height, pallet_interior_boxes, pallet_mass, pallet_record_valid, pallet_row_valid, pallet_rows_consistent } from './pallet'

const record = () => structuredClone(palletRow().pallet!)
const edit = (change: (r: PalletRecord) => void) => {
  const r = record()
  change(r)
  return r
}

describe('pallet figures', () => {
  it('weighs the tare at the deck centre and items raised by the deck', () => {
    const r = record()
    expect(pallet_mass(r)).toEqual({ knownWeight: 35, weight: 35, massCenter: { x: (25 * 60 + 5 * 20 + 5 * 60) / 35, y: (25 * 40 + 10 * 15) / 35, z: (25 * 7.2 + 10 * 24.4) / 35 } })
    expect(pallet_height(r)).toBeCloseTo(34.4)
    expect(pallet_balance(r).target).toEqual({ x: 60, y: 40 })
  })
  it('leaves weight and centre unknown with an unknown tare', () => {
    const r = edit((p) => (p.spec.tareWeight = null))
    expect(pallet_mass(r)).toEqual({ knownWeight: 10, weight: null, massCenter: null })
  })
})

describe('pallet_record_valid', () => {
  it('accepts the fixture', () => expect(pallet_record_valid(record())).toBe(true))
  it.each([
    { name: 'an unknown member', change: (r: PalletRecord) => Object.assign(r, { extra: 1 }) },
    { name: 'a deck without room above it', change: (r: PalletRecord) => (r.spec.maxHeight = 10) },
    { name: 'items of different unload orders', change: (r: PalletRecord) => (r.items[1]!.cargo = { ...r.items[1]!.cargo, unloadOrder: 3 }) },
    { name: 'a placement of another unit id', change: (r: PalletRecord) => (r.items[1]!.placement.unitId = 'src:9') },
    { name: 'an item off the deck', change: (r: PalletRecord) => (r.items[1]!.placement.x = 90) },
    { name: 'overlapping items', change: (r: PalletRecord) => (r.items[1]!.placement.x = 20) },
    { name: 'a step gap', change: (r: PalletRecord) => (r.items[1]!.placement.step = 3) },
    { name: 'a floating item', change: (r: PalletRecord) => (r.items[1]!.placement.z = 5) },
    { name: 'a stored weight off by 0.00001', change: (r: PalletRecord) => (r.knownWeight += 0.00001) },
    { name: 'two different copies of one source row', change: (r: PalletRecord) => (r.items[1]!.cargo = { ...r.items[1]!.cargo, note: 'x' }) },
    { name: 'a gross mass above the limit', change: (r: PalletRecord) => (r.spec.maxGrossWeight = 30) },
  ])('refuses $name', ({ change }) => expect(pallet_record_valid(edit(change))).toBe(false))

  it('refuses a top-loaded item carrying an item of unknown weight', () => {
    const r = edit((p) => {
      const lower = { ...p.items[0]!.cargo, maxTopLoad: 100 }
      p.items[0]!.cargo = lower
      p.items[1]!.cargo = lower
      p.items[1]!.placement = { ...p.items[1]!.placement, x: 0, z: 20 }
    })
    Object.assign(r, pallet_mass(r))
    expect(pallet_record_valid(r)).toBe(true)
    const light = structuredClone(r)
    for (const item of light.items) item.cargo = { ...item.cargo, weight: null }
    Object.assign(light, pallet_mass(light))
    expect(pallet_record_valid(light)).toBe(false)
  })
})

describe('pallet rows', () => {
  it('accepts the fixture row and refuses a changed one', () => {
    expect(pallet_row_valid(palletRow())).toBe(true)
    expect(pallet_row_valid(row('plain'))).toBe(true)
    for (const change of [{ stackable: true }, { height: 40 }, { weight: 30 }, { maxTopLoad: null }, { quantity: 2 }] as Partial<CargoRow>[]) {
      expect(pallet_row_valid({ ...palletRow(), ...change })).toBe(false)
    }
  })
  it('counts every source unit once', () => {
    expect(pallet_rows_consistent([palletRow('p1', 2, 1), palletRow('p2', 2, 2)])).toBe(true)
    expect(pallet_rows_consistent([palletRow('p1', 2, 1), palletRow('p2', 2, 1)])).toBe(false)
    expect(pallet_rows_consistent([palletRow('p1', 2, 1), row('src', { quantity: 3 })])).toBe(false)
  })
})

describe('pallet_interior_boxes', () => {
  it('turns the deck and items with a pallet placed across', () => {
    const p = palletRow('p', 2)
    // Placed turned: length and width swapped, the default code for that is "yxz:-++".
    const parts = pallet_interior_boxes(p, at(p, 1, 100, 50, 0, 1, { length: 80, width: 120 }))
    expect(parts[0]).toEqual({ kind: 'deck', box: { x: 100, y: 50, z: 0, length: 80, width: 120, height: 14.4 } })
    // The second carton stands at own (40, 0) with 40 × 30 × 20: own y runs along the container's x against
    // it, own x along y.
    expect(parts[2]).toEqual({ kind: 'item', box: { x: 100 + (80 - 0 - 30), y: 50 + 40, z: 14.4, length: 30, width: 40, height: 20 }, colour: p.pallet!.items[1]!.cargo.color })
  })

  it('keeps a pallet placed along its own length as built', () => {
    const p = palletRow('p', 1)
    const parts = pallet_interior_boxes(p, at(p, 1, 10, 20, 0, 1))
    expect(parts.map((part) => part.box)).toEqual([
      { x: 10, y: 20, z: 0, length: 120, width: 80, height: 14.4 },
      { x: 10, y: 20, z: 14.4, length: 40, width: 30, height: 20 },
    ])
  })
})
