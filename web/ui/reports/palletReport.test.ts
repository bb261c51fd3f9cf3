import { describe, expect, it } from 'vitest'
import { at, palletRow, planOf, project, row } from '../../tests/planner/fixtures'
import { pallet_entries } from './palletReport'
import { PALLETS } from './reportTexts'

// Pallet 2 is listed before pallet 1 in the cargo; the body holds pallet 1 only.
const second = palletRow('p2', 2, 2)
const first = palletRow('p1', 2, 1)
const box = row('box', { length: 50, width: 50, height: 50 })
const job = project([second, box, first], { equipment: { ...project([]).equipment, length: 180 } })
const placed = planOf(job, [at(first, 1, 0, 0, 0, 1), at(box, 1, 120, 0, 0, 2)], [{ cargoId: 'p2', instance: 1, reason: 'Не помещается' }])

describe('pallet_entries', () => {
  it('lists the pallet rows by pallet number with their place or the reason they have none', () => {
    const entries = pallet_entries(job, placed)
    expect(entries.map((e) => e.row.id)).toEqual(['p1', 'p2'])
    expect(entries[0]!.placement?.step).toBe(1)
    expect(entries[1]!.placement).toBeUndefined()
    expect(entries[1]!.unplaced?.reason).toBe('Не помещается')
  })

  it('gives every pallet no place without a plan', () => {
    expect(pallet_entries(job, undefined).map((e) => [e.placement, e.unplaced])).toEqual([
      [undefined, undefined],
      [undefined, undefined],
    ])
  })

  it.each([
    { name: 'a plan that fails its check', p: job, plan: planOf(job, [at(first, 1, 0, 0, 0, 1), at(box, 1, 100, 0, 0, 2)]) },
    { name: 'a project that fails validation', p: { ...job, cargo: [{ ...first, quantity: 2 }] }, plan: undefined },
  ])('refuses $name', ({ p, plan }) => expect(() => pallet_entries(p, plan)).toThrow(PALLETS.calculateFirst))
})
