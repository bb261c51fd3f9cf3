import { describe, expect, it } from 'vitest'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import type { Placement } from '../core/model'
import { verify_plan } from '../core/verify'
import { center_mass } from './centerMass'

const positions = (list: Placement[]) => list.map((p) => [p.unitId, p.x, p.y])

describe('center_mass', () => {
  it('exchanges a heavy unit toward the middle when that helps, and a load filling the length slides only across', () => {
    const heavy = row('h', { length: 150, width: 50, height: 50, weight: 50 })
    const light = row('l', { length: 150, width: 50, height: 50, weight: 10, quantity: 3 })
    const p = project([heavy, light], { balanceCenter: true })
    const list = [at(heavy, 1, 0, 0, 0, 1), at(light, 1, 150, 0, 0, 2), at(light, 2, 300, 0, 0, 3), at(light, 3, 450, 0, 0, 4)]
    center_mass(p, list)
    // The first of the two equally good exchanges wins; x cannot move, y moves to the middle.
    expect(positions(list)).toEqual([
      ['l:1', 0, 95],
      ['h:1', 150, 95],
      ['l:2', 300, 95],
      ['l:3', 450, 95],
    ])
    expect(list.map((q) => q.step)).toEqual([1, 2, 3, 4])
    expect(verify_plan(p, planOf(p, list))).toBe(true)
  })

  it('slides a short load toward the middle of the floor', () => {
    const a = row('a', { length: 100, width: 50, height: 50, weight: 10 })
    const b = row('b', { length: 100, width: 50, height: 50, weight: 50 })
    const p = project([a, b], { balanceCenter: true, clearances: { wall: 5, ceiling: 0, door: 0 } })
    const list = [at(a, 1, 5, 5, 0, 1), at(b, 1, 105, 5, 0, 2)]
    center_mass(p, list)
    // The centre was at x = 5 + 133.33; the block moves by 300 - 138.33 and lands with its centre in the middle.
    const centre = (10 * (list[0]!.x + 50) + 50 * (list[1]!.x + 50)) / 60
    expect(centre).toBeCloseTo(300, 9)
    expect(list[0]!.y).toBeCloseTo(95, 9)
  })

  it('keeps a pinned unit in place, may exchange the others, and does not slide the block', () => {
    const pinned = row('p', { length: 150, width: 50, height: 50, weight: 30 })
    const heavy = row('h', { length: 150, width: 50, height: 50, weight: 50 })
    const light = row('l', { length: 150, width: 50, height: 50, weight: 10, quantity: 2 })
    const pin = at(pinned, 1, 450, 0, 0, 4)
    const p = project([pinned, heavy, light], { balanceCenter: true, fixedPlacements: [pin] })
    const list = [at(heavy, 1, 0, 0, 0, 1), at(light, 1, 150, 0, 0, 2), at(light, 2, 300, 0, 0, 3), { ...pin }]
    center_mass(p, list)
    const pinnedAfter = list.find((q) => q.unitId === 'p:1')!
    expect([pinnedAfter.x, pinnedAfter.y]).toEqual([450, 0])
    expect(list.find((q) => q.unitId === 'h:1')!.x).toBeGreaterThan(0)
    expect(list.every((q) => q.y === 0)).toBe(true)
  })

  it.each([
    { name: 'different cylinder axes', a: { shape: 'cylinder' as const, cylinderKind: 'roll' as const, length: 50, width: 50, height: 50 }, axes: ['x', 'y'] as const },
    { name: 'a row with a centre of gravity', a: { massCenter: { x: 75, y: 25, z: 25 } }, axes: [undefined, undefined] as const },
  ])('never exchanges units with $name', ({ a, axes }) => {
    const heavy = row('h', { length: 50, width: 50, height: 50, weight: 50, ...a })
    const light = row('l', { length: 50, width: 50, height: 50, weight: 10, ...a, massCenter: undefined })
    const p = project([heavy, light], { balanceCenter: true, equipment: body({ length: 100, width: 50 }) })
    const list = [
      at(heavy, 1, 0, 0, 0, 1, axes[0] ? { cylinderAxis: axes[0] } : {}),
      at(light, 1, 50, 0, 0, 2, axes[1] ? { cylinderAxis: axes[1] } : {}),
    ]
    center_mass(p, list)
    expect(positions(list)).toEqual([
      ['h:1', 0, 0],
      ['l:1', 50, 0],
    ])
  })

  it('leaves an empty or massless container as it is, steps included', () => {
    const a = row('a', { weight: 0, quantity: 2 })
    const p = project([a], { equipment: body({ count: 2 }) })
    const list = [at(a, 1, 0, 0, 0, 7), at(a, 2, 100, 0, 0, 9)]
    center_mass(p, list)
    expect(list.map((q) => [q.x, q.step])).toEqual([
      [0, 7],
      [100, 9],
    ])
  })
})
