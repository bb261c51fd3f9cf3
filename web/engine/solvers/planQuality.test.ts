import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import type { Placement } from '../core/model'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import * as M from './messages'
import { free_floor_rectangles, plan_quality } from './planQuality'

const GENERAL = [M.ASSUMPTION_NO_ACCELERATION, M.ASSUMPTION_DOOR_MODEL, M.ASSUMPTION_SECURING]

describe('plan_quality', () => {
  it('measures an empty plan', () => {
    const p = project([row('a')], { equipment: body({ count: 2 }), containers: [body({ length: 600, width: 240 }), body({ length: 300, width: 200 })] })
    const q = plan_quality(p, planOf(p, [], [{ cargoId: 'a', instance: 1, reason: M.NO_LOCATION_FOUND }]))
    expect(q).toEqual({
      placed: 0,
      unplaced: 1,
      unknownMass: 0,
      centerHeight: null,
      stacked: 0,
      stackedMass: 0,
      balanceError: null,
      largestFloorRectangle: 14.4,
      freeFloor: 20.4,
      loadingBlocked: 0,
      issues: [],
      assumptions: GENERAL,
    })
  })

  it('gives no mass figures for the whole plan once one placed weight is unknown', () => {
    const known = row('k', { quantity: 2 })
    const unknown = row('u', { weight: null })
    const p = project([known, unknown])
    const q = plan_quality(p, planOf(p, [at(known, 1, 0, 0, 0, 1), at(known, 2, 0, 0, 40, 2), at(unknown, 1, 200, 0, 0, 3)]))
    expect([q.unknownMass, q.centerHeight, q.stackedMass, q.balanceError, q.stacked]).toEqual([1, null, null, null, 1])
  })

  it('weighs the centre height and the balance by mass', () => {
    const a = row('a', { weight: 10 })
    const b = row('b', { weight: 30 })
    const p = project([a, b])
    const q = plan_quality(p, planOf(p, [at(a, 1, 0, 0, 0, 1), at(b, 1, 0, 0, 40, 2)]))
    expect(q.centerHeight).toBeCloseTo((10 * 20 + 30 * 60) / 40, 9)
    expect(q.stackedMass).toBe(30)
    // Centre (50, 25) in a 600 × 240 body.
    expect(q.balanceError).toBeCloseTo(((50 - 300) / 600) ** 2 + ((25 - 120) / 240) ** 2, 12)
    expect(q.assumptions).toEqual([M.ASSUMPTION_UNIFORM_DENSITY, ...GENERAL])
  })

  it('finds tipping for a tall narrow box at the given acceleration', () => {
    const tall = row('t', { name: 'Column', length: 40, width: 40, height: 200, massCenter: { x: 20, y: 20, z: 100 } })
    const p = project([tall], { stabilityAcceleration: 0.5 })
    const q = plan_quality(p, planOf(p, [at(tall, 1, 0, 0, 0, 1)]))
    expect(q.issues).toEqual([
      {
        code: 'tipping',
        unitId: 't:1',
        detail: 'Column: запас устойчивости от опрокидывания при заданном ускорении 0.5 g не подтверждён; требуется расчёт крепления.',
      },
    ])
    expect(q.assumptions).toEqual([M.ASSUMPTION_TIPPING_MODEL, M.ASSUMPTION_DOOR_MODEL, M.ASSUMPTION_SECURING])
  })

  it('finds floor pressure above the limit and asks for a bearing area where none is given', () => {
    const pallet = row('p', { name: 'Pallet', length: 120, width: 100, height: 100, weight: 1000, bearingArea: 12000, rotation: 'horizontal' })
    const crate = row('c', { name: 'Crate', length: 50, width: 50, height: 50, weight: 20 })
    const p = project([pallet, crate], { equipment: body({ floorPressureLimit: 800 }) })
    const q = plan_quality(p, planOf(p, [at(pallet, 1, 0, 0, 0, 1), at(crate, 1, 200, 0, 0, 2)]))
    expect(q.issues.map((i) => [i.code, i.unitId, i.detail])).toEqual([
      ['pressure', 'p:1', 'Pallet: расчётное давление на пол превышает заданный предел.'],
      ['bearing-unknown', 'c:1', 'Crate: укажите фактическую площадь опоры, чтобы проверить давление на пол.'],
    ])
  })

  it('skips tipping and pressure for a stack that holds a unit of unknown weight', () => {
    const base = row('b', { length: 40, width: 40, height: 200, massCenter: { x: 20, y: 20, z: 100 }, bearingArea: 1000 })
    const top = row('u', { length: 40, width: 40, height: 10, weight: null })
    const p = project([base, top], { stabilityAcceleration: 0.5, equipment: body({ floorPressureLimit: 1 }) })
    const q = plan_quality(p, planOf(p, [at(base, 1, 0, 0, 0, 1), at(top, 1, 0, 0, 200, 2)]))
    expect(q.issues.filter((i) => i.unitId === 'b:1')).toEqual([])
  })

  it('counts units outside the door band of a body wider than its door, also in geometry loading', () => {
    const a = row('a', { name: 'Box', quantity: 3, length: 50, width: 50 })
    const p = project([a], { equipment: body({ width: 240, doorWidth: 180 }) })
    const q = plan_quality(p, planOf(p, [at(a, 1, 0, 0, 0, 1), at(a, 2, 0, 100, 0, 2), at(a, 3, 100, 0, 0, 3)]))
    expect(q.loadingBlocked).toBe(2)
    expect(q.issues.map((i) => [i.code, i.unitId])).toEqual([
      ['loading', 'a:1'],
      ['loading', 'a:3'],
    ])
    expect(q.issues[0]!.detail).toBe('Box, единица 1: прямая подача через дверь в заданном порядке не подтверждена.')
  })

  // The catalogue van: 210 cm wide with a 200 cm door centred on the end face, so the opening spans
  // y 5 to 205 and a box touching the side wall sticks 5 cm out of it.
  it.each([
    { name: 'a box against the side wall lies outside the door opening', y: 0, blocked: 1 },
    { name: 'a box inside the opening by 1 cm is clear', y: 6, blocked: 0 },
    { name: 'a box against the far side wall lies outside the door opening', y: 170, blocked: 1 },
    { name: 'a box flush with the opening edge is clear', y: 165, blocked: 0 },
  ])('van with a 200 cm door: $name', ({ y, blocked }) => {
    const box = row('parts', { length: 60, width: 40, height: 40 })
    const p = project([box], { equipment: body({ length: 420, width: 210, height: 220, doorWidth: 200, doorHeight: 210 }) })
    expect(plan_quality(p, planOf(p, [at(box, 1, 0, y, 0, 1)])).loadingBlocked).toBe(blocked)
  })

  it('raises a roll issue for a cylinder lying on its side, after the loading issues in step order', () => {
    const roll = row('r', { name: 'Roll', shape: 'cylinder', cylinderKind: 'roll', length: 50, width: 50, height: 100 })
    const p = project([roll])
    const q = plan_quality(p, planOf(p, [at(roll, 1, 0, 95, 0, 1, { length: 100, width: 50, height: 50, cylinderAxis: 'x' })]))
    expect(q.issues).toEqual([{ code: 'roll', unitId: 'r:1', detail: 'Roll: требуются проверенные противооткатные упоры и крепление.' }])
  })
})

describe('free_floor_rectangles', () => {
  it('leaves the strip beside units along one side wall as the largest rectangle', () => {
    const a = row('a', { length: 100, width: 80 })
    const units = [at(a, 1, 0, 0, 0, 1), at(a, 2, 100, 0, 0, 2), at(a, 3, 200, 0, 0, 3)]
    expect(free_floor_rectangles(units, { length: 300, width: 200 }, 0)).toEqual({ largest: 3.6, free: 3.6 })
  })

  it('takes the wall clearance off the usable floor', () => {
    expect(free_floor_rectangles([], { length: 300, width: 200 }, 10)).toEqual({ largest: 5.04, free: 5.04 })
    expect(free_floor_rectangles([], { length: 20, width: 200 }, 10)).toEqual({ largest: 0, free: 0 })
  })

  it('finds the largest rectangle between units, ignoring stacked ones', () => {
    const a = row('a', { length: 100, width: 100 })
    const units = [at(a, 1, 0, 0, 0, 1), at(a, 2, 200, 100, 0, 2), at(a, 3, 200, 100, 40, 3)]
    // 300 × 200 floor with units in opposite corners: 200 × 100 beside either unit, or 100 × 200 between them.
    const { largest, free } = free_floor_rectangles(units, { length: 300, width: 200 }, 0)
    expect(largest).toBeCloseTo(2, 9)
    expect(free).toBeCloseTo(4, 9)
  })
})

/** Every pair of breakpoints and every band, as the rule reads. */
function naiveLargest(units: Placement[], L: number, W: number, c: number): number {
  const floor = units.filter((p) => p.z < 0.001)
  const breaks = [...new Set([c, L - c, ...floor.flatMap((p) => [p.x, p.x + p.length])])].sort((a, b) => a - b)
  let largest = 0
  for (const xa of breaks)
    for (const xb of breaks) {
      if (!(xa < xb) || xb - xa < 0.001) continue
      const strip = floor.filter((p) => p.x < xb - 0.001 && p.x + p.length > xa + 0.001).sort((a, b) => a.y - b.y)
      let f = c
      for (const p of strip) {
        largest = Math.max(largest, (xb - xa) * (p.y - f))
        f = Math.max(f, p.y + p.width)
      }
      largest = Math.max(largest, (xb - xa) * (W - c - f))
    }
  return largest / 10000
}

describe('free_floor_rectangles against every pair of breakpoints', () => {
  it('finds the same largest rectangle', () => {
    const unit = fc.record({ x: fc.integer({ min: 0, max: 280 }), y: fc.integer({ min: 0, max: 180 }), l: fc.integer({ min: 5, max: 120 }), w: fc.integer({ min: 5, max: 120 }), z: fc.constantFrom(0, 0, 0, 30) })
    fc.assert(
      fc.property(fc.array(unit, { maxLength: 14 }), fc.constantFrom(0, 5), (list, c) => {
        const a = row('a')
        const units = list.map((u, i) => at(a, i + 1, u.x, u.y, u.z, i + 1, { length: u.l, width: u.w }))
        expect(free_floor_rectangles(units, { length: 300, width: 200 }, c).largest).toBe(naiveLargest(units, 300, 200, c))
      }),
      { numRuns: 200, seed: 2117 },
    )
  })
})
