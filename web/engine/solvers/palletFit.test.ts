import { describe, expect, it } from 'vitest'
import { row } from '../../tests/planner/fixtures'
import { PALLET_PRESETS } from '../core/catalogue'
import { worth_palletizing } from './palletFit'

// The EUR deck: 120 × 80, 135.6 cm of load height, 1,475 kg of payload.
const eur = structuredClone(PALLET_PRESETS.find((p) => p.id === 'eur12080')!.spec)

describe('worth_palletizing on the EUR pallet', () => {
  it.each([
    { name: 'cartons of 60 × 40 × 40 cm', r: row('a', { length: 60, width: 40, height: 40, weight: 20 }), want: true },
    { name: 'cartons of unknown weight', r: row('a', { length: 60, width: 40, height: 40, weight: null }), want: true },
    { name: 'a 4.2 t press', r: row('a', { length: 180, width: 140, height: 220, weight: 4200, stackable: false }), want: false },
    { name: 'a crate within the deck but heavier than its payload', r: row('a', { length: 100, width: 70, height: 50, weight: 1600 }), want: false },
    { name: 'pipes of 580 cm', r: row('a', { length: 580, width: 30, height: 30, weight: 40, upright: false }), want: false },
    { name: 'a ready Euro pallet, nothing on top', r: row('a', { length: 120, width: 80, height: 100, weight: 300, stackable: false }), want: false },
    { name: 'a pallet box of 90 cm, two too tall to stack', r: row('a', { length: 120, width: 80, height: 90, weight: 60 }), want: false },
    { name: 'flat cartons of the deck size, three high', r: row('a', { length: 120, width: 80, height: 40, weight: 30 }), want: true },
    { name: 'flat cartons of the deck size that do not stack', r: row('a', { length: 120, width: 80, height: 40, weight: 30, stackable: false }), want: false },
    { name: 'cartons that fit only turned on the deck', r: row('a', { length: 40, width: 110, height: 30, weight: 10 }), want: true },
    { name: 'a 125 cm carton that may lie on its side', r: row('a', { length: 125, width: 40, height: 60, weight: 20, upright: false }), want: true },
    { name: 'the same carton kept upright', r: row('a', { length: 125, width: 40, height: 60, weight: 20, upright: true }), want: false },
    { name: 'a spare engine on a deck of its own', r: row('a', { length: 110, width: 70, height: 80, weight: 520, stackable: false }), want: true },
    { name: 'a cabinet of 200 cm kept upright', r: row('a', { length: 80, width: 60, height: 200, weight: 180, stackable: false }), want: false },
  ])('$name: $want', ({ r, want }) => expect(worth_palletizing(r, eur)).toBe(want))

  it('follows the spec: a lower height limit leaves no room for a second flat carton on top', () => {
    const flat = row('a', { length: 120, width: 80, height: 40, weight: 30 })
    expect(worth_palletizing(flat, { ...eur, maxHeight: 60 })).toBe(false)
  })
})
