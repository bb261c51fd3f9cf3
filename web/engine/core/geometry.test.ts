import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import { at, row } from '../../tests/planner/fixtures'
import { collides, container_figures, is_supported, orientation_allowed, orientations_of, oriented_mass_center, supporters_of } from './geometry'
import type { CargoRow, Placement } from './model'
import { normalOrientationCode } from './readings'
import { project } from '../../tests/planner/fixtures'

const rows = (...list: CargoRow[]) => new Map(list.map((r) => [r.id, r]))

describe('orientations_of', () => {
  it.each([
    { name: 'a cube with all turns has one', r: row('c', { length: 50, width: 50, height: 50, rotation: 'all' }), count: 1 },
    { name: 'a 100 × 50 × 50 box with all turns has three', r: row('b', { length: 100, width: 50, height: 50, rotation: 'all' }), count: 3 },
    { name: 'an upright box turns about the vertical only', r: row('u'), count: 2 },
    { name: 'a box not upright without rule takes six', r: row('n', { upright: false, length: 10, width: 20, height: 30 }), count: 6 },
    { name: 'a box with a centre of gravity kept horizontal has four codes', r: row('m', { massCenter: { x: 1, y: 1, z: 1 } }), count: 4 },
    { name: 'a box with a centre of gravity and all turns has 24 codes', r: row('m', { rotation: 'all', massCenter: { x: 1, y: 1, z: 1 } }), count: 24 },
    { name: 'a bucket always stands', r: row('k', { shape: 'cylinder', width: 100, rotation: 'all' }), count: 1 },
    { name: 'a roll without rule may lie along x and y', r: row('r', { shape: 'cylinder', width: 100, cylinderKind: 'roll' }), count: 3 },
  ])('$name', ({ r, count }) => expect(orientations_of(r)).toHaveLength(count))

  it('writes the four horizontal codes', () => {
    expect(orientations_of(row('m', { massCenter: { x: 1, y: 1, z: 1 } })).map((o) => o.orientationCode)).toEqual(['xyz:+++', 'xyz:--+', 'yxz:+-+', 'yxz:-++'])
  })

  it('gives a signed cylinder the axis of its own z', () => {
    const o = orientations_of(row('r', { shape: 'cylinder', width: 100, height: 300, cylinderKind: 'roll', massCenter: { x: 50, y: 50, z: 100 } }))
    expect(o.find((e) => e.orientationCode === 'xzy:+-+')).toMatchObject({ length: 100, width: 300, height: 100, cylinderAxis: 'y' })
  })
})

describe('orientation codes', () => {
  it.each([
    [undefined, 'xyz:+++'],
    ['xyz', 'xyz:+++'],
    ['yxz', 'yxz:-++'],
    ['zxy', 'zxy:+++'],
    ['xyz:--+', 'xyz:--+'],
  ])('%s reads %s', (code, want) => expect(normalOrientationCode(code)).toBe(want))

  it('allows a code-less placement of a signed row only as xyz:+++', () => {
    const r = row('m', { massCenter: { x: 1, y: 2, z: 3 } })
    expect(orientation_allowed(r, at(r, 1, 0, 0, 0, 1))).toBe(true)
    expect(orientation_allowed(r, at(r, 1, 0, 0, 0, 1, { orientationCode: 'xyz' }))).toBe(true)
    expect(orientation_allowed(r, at(r, 1, 0, 0, 0, 1, { orientationCode: 'xyz:-++' }))).toBe(false)
    expect(orientation_allowed(r, at(r, 1, 0, 0, 0, 1, { length: 50, width: 100 }))).toBe(false)
  })
})

describe('oriented_mass_center', () => {
  it('turns the row frame into the container frame', () => {
    const r = row('m', { length: 100, width: 80, height: 60, rotation: 'all', massCenter: { x: 10, y: 20, z: 30 } })
    expect(oriented_mass_center(r, at(r, 1, 0, 0, 0, 1, { length: 80, width: 100, orientationCode: 'yxz:-++' }))).toEqual({ x: 60, y: 10, z: 30 })
  })
  it('uses the box centre without a centre of gravity', () => {
    const r = row('a')
    expect(oriented_mass_center(r, at(r, 1, 10, 20, 30, 1))).toEqual({ x: 60, y: 45, z: 50 })
  })
})

describe('collides', () => {
  const a = row('a')
  const cyl = row('c', { shape: 'cylinder', length: 50, width: 50, height: 100 })
  const roll = row('r', { shape: 'cylinder', length: 50, width: 50, height: 100, cylinderKind: 'roll' })
  const d = 50 / Math.SQRT2
  it.each([
    { name: 'boxes 2 cm apart with gap 2', p: at(a, 1, 0, 0, 0, 1), q: at(a, 2, 102, 0, 0, 2), rq: a, gap: 2, want: false },
    { name: 'boxes 2 cm apart with gap 2.01', p: at(a, 1, 0, 0, 0, 1), q: at(a, 2, 102, 0, 0, 2), rq: a, gap: 2.01, want: true },
    { name: 'a box standing on another', p: at(a, 1, 0, 0, 0, 1), q: at(a, 2, 0, 0, 40, 2), rq: a, gap: 10, want: false },
    { name: 'boxes overlapping by the tolerance', p: at(a, 1, 0, 0, 0, 1), q: at(a, 2, 99.9995, 0, 0, 2), rq: a, gap: 0, want: false },
    { name: 'boxes overlapping by 0.002', p: at(a, 1, 0, 0, 0, 1), q: at(a, 2, 99.998, 0, 0, 2), rq: a, gap: 0, want: true },
  ])('$name', ({ p, q, rq, gap, want }) => expect(collides(p, a, q, rq, gap)).toBe(want))

  it.each([
    { gap: 0, want: false },
    { gap: 1, want: true },
  ])('standing cylinders touching on a diagonal with gap $gap', ({ gap, want }) => {
    expect(collides(at(cyl, 1, 0, 0, 0, 1), cyl, at(cyl, 2, d, d, 0, 2), cyl, gap)).toBe(want)
  })

  it('a cylinder in the corner of a box footprint does not touch it', () => {
    const box = row('b', { length: 50, width: 50, height: 100 })
    // Circle centre at (75, 75), radius 25; box corner at (50, 50) lies 35.4 cm away.
    expect(collides(at(cyl, 1, 50, 50, 0, 1), cyl, at(box, 1, 0, 0, 0, 2), box, 0)).toBe(false)
    expect(collides(at(cyl, 1, 50, 50, 0, 1), cyl, at(box, 1, 0, 0, 0, 2), box, 11)).toBe(true)
  })

  it('cylinders on different axes collide when their boxes meet', () => {
    expect(collides(at(cyl, 1, 0, 0, 0, 1), cyl, at(roll, 1, 10, 10, 10, 2, { length: 100, width: 50, height: 50, cylinderAxis: 'x' }), roll)).toBe(true)
  })

  it('is symmetric', () => {
    const shapes = [a, cyl, roll]
    const axisOf = (r: CargoRow, k: number): Placement['cylinderAxis'] => (r === roll ? (['x', 'y', 'z'] as const)[k % 3] : r === cyl ? 'z' : undefined)
    const extents = (r: CargoRow, axis: Placement['cylinderAxis']) =>
      r === a ? { length: 100, width: 50, height: 40 } : axis === 'x' ? { length: 100, width: 50, height: 50 } : axis === 'y' ? { length: 50, width: 100, height: 50 } : { length: 50, width: 50, height: 100 }
    const unit = fc.record({ shape: fc.integer({ min: 0, max: 2 }), axis: fc.integer({ min: 0, max: 2 }), x: fc.integer({ min: 0, max: 150 }), y: fc.integer({ min: 0, max: 150 }), z: fc.integer({ min: 0, max: 120 }) })
    fc.assert(
      fc.property(unit, unit, fc.constantFrom(0, 1, 2.5, 5), (u, v, gap) => {
        const ru = shapes[u.shape]!
        const rv = shapes[v.shape]!
        const au = axisOf(ru, u.axis)
        const av = axisOf(rv, v.axis)
        const p = at(ru, 1, u.x / 2, u.y / 2, u.z / 2, 1, { ...extents(ru, au), cylinderAxis: au })
        const q = at(rv, 2, v.x / 2, v.y / 2, v.z / 2, 2, { ...extents(rv, av), cylinderAxis: av })
        expect(collides(p, ru, q, rv, gap)).toBe(collides(q, rv, p, ru, gap))
      }),
      { numRuns: 2000 },
    )
  })
})

describe('support', () => {
  const base = row('base', { length: 100, width: 100, height: 50 })
  const top = row('top', { length: 50, width: 50, height: 50 })
  it('finds a full box supporter and refuses a footprint that hangs over', () => {
    const s = at(base, 1, 0, 0, 0, 1)
    expect(supporters_of(at(top, 1, 50, 50, 50, 2), top, [s], rows(base, top))).toEqual([s])
    expect(is_supported(at(top, 1, 50.002, 0, 50, 2), top, [s], rows(base, top))).toBe(false)
  })
  it('never carries a floor-only unit above the floor', () => {
    const floorOnly = row('f', { length: 50, width: 50, height: 50, floorOnly: true })
    expect(is_supported(at(floorOnly, 1, 0, 0, 10, 2), floorOnly, [at(base, 1, 0, 0, -40, 1)], rows(base, floorOnly))).toBe(false)
  })
  it('does not let a non-stackable unit carry', () => {
    const fragile = row('g', { length: 100, width: 100, height: 50, stackable: false })
    expect(is_supported(at(top, 1, 0, 0, 50, 2), top, [at(fragile, 1, 0, 0, 0, 1)], rows(fragile, top))).toBe(false)
  })
  it('carries a lying roll in the cradle of two touching rolls', () => {
    const roll = row('r', { shape: 'cylinder', length: 50, width: 50, height: 200, cylinderKind: 'roll', quantity: 3 })
    const lying = (i: number, y: number, z: number) => at(roll, i, 0, y, z, i, { length: 200, width: 50, height: 50, cylinderAxis: 'x' })
    const left = lying(1, 0, 0)
    const right = lying(2, 50, 0)
    const upper = lying(3, 25, 25 * Math.sqrt(3))
    expect(supporters_of(upper, roll, [left, right], rows(roll))).toEqual([left, right])
    expect(supporters_of(lying(3, 25, 25 * Math.sqrt(3) + 0.01), roll, [left, right], rows(roll))).toEqual([])
    expect(supporters_of(upper, roll, [left], rows(roll))).toEqual([])
  })
  it('lets a standing cylinder carry a box whose corners lie on it', () => {
    const drum = row('d', { shape: 'cylinder', length: 100, width: 100, height: 50 })
    const lid = row('l', { length: 70, width: 70, height: 5 })
    expect(is_supported(at(lid, 1, 15, 15, 50, 2), lid, [at(drum, 1, 0, 0, 0, 1)], rows(drum, lid))).toBe(true)
    expect(is_supported(at(lid, 1, 10, 10, 50, 2, { length: 80, width: 80 }), lid, [at(drum, 1, 0, 0, 0, 1)], rows(drum, row('l', { length: 80, width: 80, height: 5 })))).toBe(false)
  })
})

describe('container_figures', () => {
  it('sums volume and mass and leaves the centre unknown with an unknown mass', () => {
    const a = row('a', { weight: 100 })
    const b = row('b', { weight: null })
    const p = project([a, b])
    const known = container_figures(p, [at(a, 1, 0, 0, 0, 1)])
    expect(known).toMatchObject({ volume: 0.2, mass: 100, unknown: 0, center: { x: 50, y: 25, z: 20 } })
    expect(known.fill).toBeCloseTo((100 * 0.2) / (6 * 2.4 * 2.4))
    expect(known.weightFill).toBeCloseTo(1)
    const unknown = container_figures(p, [at(a, 1, 0, 0, 0, 1), at(b, 1, 100, 0, 0, 2)])
    expect(unknown).toMatchObject({ unknown: 1, center: null, weightFill: null })
  })
})
