import { describe, expect, it } from 'vitest'
import { at, row } from '../../tests/planner/fixtures'
import type { CargoRow, PalletItem, PalletSpec } from '../core/model'
import { pallet_mass, pallet_record_valid } from '../core/pallet'
import { center_on_pallet, improve_pallet_balance } from './palletBalance'

const spec: PalletSpec = { preset: 'eur12080', length: 120, width: 80, deckHeight: 14.4, maxHeight: 150, tareWeight: 25, maxGrossWeight: 1500, gap: 0 }

/** Items of one-box rows, each [weight, x, y, length, width]; heights 20 on the deck floor. */
function items(boxes: [number | null, number, number, number, number][]): PalletItem[] {
  return boxes.map(([weight, x, y, length, width], i) => {
    const cargo: CargoRow = row(`r${i}`, { length, width, height: 20, weight })
    return { sourceCargoId: cargo.id, sourceInstance: 1, cargo, placement: at(cargo, 1, x, y, 0, boxes.length - i) }
  })
}
const corners = (list: PalletItem[]) => list.map((i) => [i.cargo.id, i.placement.x, i.placement.y, i.placement.step])

describe('center_on_pallet', () => {
  it.each([
    { name: 'slides a load of known mass over the deck centre', boxes: [[5, 0, 0, 40, 30], [5, 40, 0, 40, 30]], want: [['r0', 20, 25, 1], ['r1', 60, 25, 2]] },
    { name: 'stops the slide at the deck edge', boxes: [[100, 0, 0, 40, 30], [0, 60, 0, 40, 30]], want: [['r0', 20, 25, 1], ['r1', 80, 25, 2]] },
    { name: 'centres the bounds when a mass is unknown', boxes: [[100, 0, 0, 40, 30], [null, 60, 0, 40, 30]], want: [['r0', 10, 25, 1], ['r1', 70, 25, 2]] },
  ] as { name: string; boxes: [number | null, number, number, number, number][]; want: unknown[] }[])('$name', ({ boxes, want }) => {
    const list = items(boxes)
    center_on_pallet(spec, list)
    expect(corners(list)).toEqual(want)
  })
})

describe('improve_pallet_balance', () => {
  const record = (list: PalletItem[]) => {
    const bare = { version: 1 as const, number: 1, spec, items: list, knownWeight: 0, weight: null, massCenter: null }
    return { ...bare, ...pallet_mass(bare) }
  }

  it('swaps equal boxes until the centre of gravity is over the deck centre', () => {
    const list = items([[100, 0, 0, 30, 80], [100, 30, 0, 30, 80], [10, 60, 0, 30, 80], [10, 90, 0, 30, 80]])
    expect(record(list).massCenter!.x).toBeCloseTo(9300 / 245, 9)
    improve_pallet_balance(spec, list)
    expect(list.map((i) => i.cargo.weight)).toEqual([10, 100, 100, 10])
    expect(list.map((i) => i.placement.step)).toEqual([1, 2, 3, 4])
    expect(record(list).massCenter!.x).toBeCloseTo(60, 9)
    expect(pallet_record_valid(record(list))).toBe(true)
  })

  it('only centres when a box mass is unknown', () => {
    const list = items([[100, 0, 0, 30, 80], [100, 30, 0, 30, 80], [10, 60, 0, 30, 80], [null, 90, 0, 30, 80]])
    improve_pallet_balance(spec, list)
    expect(list.map((i) => i.cargo.weight)).toEqual([100, 100, 10, null])
  })

  it('never swaps boxes of different sizes', () => {
    const list = items([[100, 0, 0, 40, 80], [10, 40, 0, 80, 80]])
    improve_pallet_balance(spec, list)
    expect(corners(list)).toEqual([['r0', 0, 0, 1], ['r1', 40, 0, 2]])
  })
})
