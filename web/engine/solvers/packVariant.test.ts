import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import { at, body, project, row } from '../../tests/planner/fixtures'
import { orientations_of, rowsById, type Orientation } from '../core/geometry'
import { TOLERANCE as T } from '../core/limits'
import type { Equipment, Placement, Project, UnplacedUnit } from '../core/model'
import { build_loading_sequence } from '../core/sequence'
import { door_lane_clear, fits_at } from '../core/verify'
import { unit_mass, unit_volume } from '../core/records'
import { arbitraryProject } from '../../tests/planner/arbitraryProjects'
import { candidate_positions, roll_cradle_positions } from './candidates'
import { DOES_NOT_FIT_DIMENSIONS, NO_LOCATION_FOUND } from './messages'
import { pack_variant } from './packVariant'
import { packing_row_order } from './rowOrder'

/**
 * The packer exactly as its rules read: every candidate of the ordered list, in order, tested with the
 * plan check's own rules. The packer under test must choose the same places while doing far less work.
 */
function referencePack(p: Project, variant: number, rowOrder?: string[]): { placements: Placement[]; unplaced: UnplacedUnit[] } {
  const rows = rowsById(p.cargo)
  const floorFirst = p.floorFirst !== false
  const straight = p.loadingMode === 'straight'
  const wall = p.clearances?.wall ?? 0
  const door = p.clearances?.door ?? 0
  const ceiling = p.clearances?.ceiling ?? 0
  const bins = Array.from({ length: p.equipment.count }, (_, i) => ({ i, b: p.containers?.[i] ?? p.equipment, list: [] as Placement[], mass: 0, volume: 0 }))
  const opening = (o: Orientation, b: Equipment) =>
    o.length <= b.length + T && o.width <= Math.min(b.width, b.doorWidth) + T && o.height <= Math.min(b.height, b.doorHeight) + T
  const pinned = new Set<string>()
  for (const pin of p.fixedPlacements ?? []) {
    const bin = bins[pin.container]!
    bin.list.push({ ...pin })
    bin.mass += unit_mass(rows.get(pin.cargoId)!)
    bin.volume += unit_volume(rows.get(pin.cargoId)!)
    pinned.add(pin.unitId)
  }
  const unplaced: UnplacedUnit[] = []
  for (const r of packing_row_order(p, variant, rowOrder)) {
    let orientations = orientations_of(r)
    if (r.cylinderKind === 'roll' && variant !== 0) {
      const first = variant === 1 ? 'x' : 'y'
      orientations = [...orientations.filter((o) => o.cylinderAxis === first), ...orientations.filter((o) => o.cylinderAxis !== first)]
    }
    for (let instance = 1; instance <= r.quantity; instance++) {
      if (pinned.has(`${r.id}:${instance}`)) continue
      let best: Placement | undefined
      let bestBin = -1
      let bestLevel = Infinity
      let bestScore = Infinity
      for (const bin of bins) {
        const { b } = bin
        if (bin.mass + unit_mass(r) > b.payload + T) continue
        const v = (bin.volume + unit_volume(r)) / ((b.length * b.width * b.height) / 1_000_000)
        const m = (bin.mass + unit_mass(r)) / b.payload
        const f = p.distribution === 'weight' ? m : p.distribution === 'combined' ? (v + m) / 2 : v
        for (const o of orientations) {
          if (!opening(o, b)) continue
          for (const c of candidate_positions(o, r, b, bin.list, rows, floorFirst, wall, door, straight)) {
            const level = floorFirst ? Math.max(0, c.z) : 0
            const score =
              p.strategy === 'balanced'
                ? f * 1_000_000_000 + (c.x * 100) / b.length + c.z * 2 + c.y * 0.05
                : bin.i * 10_000_000 + c.x * 100 + c.z * (variant === 2 ? 0.2 : 2) + c.y * 0.1
            if (level > bestLevel + T) continue
            if (level >= bestLevel - T && score >= bestScore) continue
            const cand: Placement = { unitId: `${r.id}:${instance}`, cargoId: r.id, instance, container: bin.i, x: c.x, y: c.y, z: c.z, length: o.length, width: o.width, height: o.height, step: 0 }
            if (o.cylinderAxis !== undefined) cand.cylinderAxis = o.cylinderAxis
            if (o.orientationCode !== undefined) cand.orientationCode = o.orientationCode
            if (!fits_at(cand, r, b, bin.list, rows, p)) continue
            if (straight && !door_lane_clear(cand, r, b, bin.list, rows, p.handlingLift ?? 0, door, ceiling)) continue
            best = cand
            bestBin = bin.i
            bestLevel = level
            bestScore = score
          }
        }
        if (best && p.strategy === 'compact' && (!floorFirst || best.z < T)) break
      }
      if (best) {
        const bin = bins[bestBin]!
        bin.list.push(best)
        bin.mass += unit_mass(r)
        bin.volume += unit_volume(r)
      } else {
        const somewhere = bins.some((bin) => orientations_of(r).some((o) => opening(o, bin.b)))
        unplaced.push({ cargoId: r.id, instance, reason: somewhere ? NO_LOCATION_FOUND : DOES_NOT_FIT_DIMENSIONS })
      }
    }
  }
  const placements: Placement[] = []
  for (const bin of bins) {
    build_loading_sequence(bin.list, rows, p, bin.i)
    placements.push(...bin.list)
  }
  return { placements, unplaced }
}

function outcome(run: () => unknown): unknown {
  try {
    return run()
  } catch (error) {
    return { error: (error as Error).message }
  }
}

describe('pack_variant', () => {
  it('chooses exactly the places of the rules read literally', () => {
    fc.assert(
      fc.property(arbitraryProject({ maxRows: 4, maxQuantity: 7, maxContainers: 3 }), fc.integer({ min: 0, max: 5 }), (p, variant) => {
        expect(outcome(() => pack_variant(p, variant))).toEqual(outcome(() => referencePack(p, variant)))
      }),
      { numRuns: 60, seed: 1015 },
    )
  }, 30_000)

  it('matches the literal rules on denser loads of boxes, standing cylinders and rolls', () => {
    const dense = fc.record({
      n: fc.integer({ min: 8, max: 18 }),
      l: fc.integer({ min: 20, max: 60 }),
      w: fc.integer({ min: 20, max: 60 }),
      h: fc.integer({ min: 20, max: 60 }),
      d: fc.integer({ min: 20, max: 50 }),
      gap: fc.constantFrom(0, 1),
      floorFirst: fc.boolean(),
    })
    fc.assert(
      fc.property(dense, ({ n, l, w, h, d, gap, floorFirst }) => {
        const boxes = row('b', { length: l, width: w, height: h, quantity: n, rotation: 'all' })
        const drums = row('c', { shape: 'cylinder', length: d, width: d, height: h, quantity: Math.ceil(n / 2) })
        const rolls = row('r', { shape: 'cylinder', cylinderKind: 'roll', length: d, width: d, height: l, quantity: Math.ceil(n / 2) })
        const p = project([boxes, drums, rolls], { equipment: body({ length: 240, width: 160, height: 140, gap, count: 2 }), floorFirst })
        expect(pack_variant(p, 0)).toEqual(referencePack(p, 0))
      }),
      { numRuns: 6, seed: 77 },
    )
  }, 30_000)

  it('matches the literal rules on many small rows filling the floor', () => {
    const box = fc.record({
      l: fc.integer({ min: 15, max: 70 }),
      w: fc.integer({ min: 15, max: 60 }),
      h: fc.integer({ min: 15, max: 60 }),
      q: fc.integer({ min: 1, max: 2 }),
      upright: fc.boolean(),
      order: fc.integer({ min: 0, max: 2 }),
    })
    fc.assert(
      fc.property(fc.array(box, { minLength: 15, maxLength: 30 }), fc.boolean(), (boxes, floorFirst) => {
        const rows = boxes.map((b, i) => row(`r${i}`, { length: b.l, width: b.w, height: b.h, quantity: b.q, upright: b.upright, unloadOrder: b.order }))
        const p = project(rows, { equipment: body({ length: 200, width: 150, height: 150, count: 2 }), floorFirst })
        expect(pack_variant(p, 0)).toEqual(referencePack(p, 0))
      }),
      { numRuns: 4, seed: 4 },
    )
  }, 120_000)

  it('counts candidates generated and tested', () => {
    const p = project([row('a', { quantity: 20 })])
    const counters = { generated: 0, tested: 0 }
    pack_variant(p, 0, undefined, counters)
    expect(counters.tested).toBeGreaterThanOrEqual(20)
    expect(counters.generated).toBeGreaterThan(0)
  })

  it('packs a row without unload order first, then order 2, then order 1 nearest the door', () => {
    const p = project([row('one', { unloadOrder: 1 }), row('two', { unloadOrder: 2 }), row('none')], { equipment: body({ width: 50, height: 40 }) })
    const { placements } = pack_variant(p, 0)
    expect(placements.map((q) => [q.cargoId, q.x])).toEqual([
      ['none', 0],
      ['two', 100],
      ['one', 200],
    ])
  })

  it('keeps the list order within equal unload orders in list mode, whatever the variant', () => {
    const small = row('small', { length: 10, width: 10, height: 10 })
    const big = row('big', { length: 50, width: 50, height: 50 })
    for (const variant of [0, 1, 2, 3, 4, 5]) {
      expect(packing_row_order(project([small, big], { orderMode: 'list' }), variant).map((r) => r.id)).toEqual(['small', 'big'])
    }
    expect(packing_row_order(project([small, big]), 0).map((r) => r.id)).toEqual(['big', 'small'])
    expect(packing_row_order(project([small, big]), 0, ['small', 'big']).map((r) => r.id)).toEqual(['small', 'big'])
  })

  it('fills every floor before stacking with floor first, and stacks in container 0 without it', () => {
    const cube = row('a', { length: 100, width: 100, height: 100, quantity: 2 })
    const two = body({ length: 100, width: 100, height: 200, count: 2 })
    const floorFirst = pack_variant(project([cube], { equipment: two }), 0).placements
    expect(floorFirst.map((q) => [q.container, q.z])).toEqual([
      [0, 0],
      [1, 0],
    ])
    const stacked = pack_variant(project([cube], { equipment: two, floorFirst: false }), 0).placements
    expect(stacked.map((q) => [q.container, q.z])).toEqual([
      [0, 0],
      [0, 100],
    ])
  })

  it('alternates units between two equal empty containers in the balanced strategy', () => {
    const p = project([row('a', { quantity: 4 })], { strategy: 'balanced', equipment: body({ count: 2 }) })
    const { placements } = pack_variant(p, 0)
    const containers = placements.map((q) => [q.instance, q.container]).sort((a, b) => a[0]! - b[0]!)
    expect(containers.map(([, c]) => c)).toEqual([0, 1, 0, 1])
  })

  it.each([
    { name: 'heavier than every remaining payload', cargo: row('a', { weight: 20000 }), equipment: body(), reason: NO_LOCATION_FOUND },
    { name: 'longer than every body in every orientation', cargo: row('a', { length: 700, rotation: 'all' }), equipment: body(), reason: DOES_NOT_FIT_DIMENSIONS },
    { name: 'higher than the door opening in every orientation', cargo: row('a', { height: 230 }), equipment: body({ doorHeight: 200 }), reason: DOES_NOT_FIT_DIMENSIONS },
  ])('gives a unit $name its reason', ({ cargo, equipment, reason }) => {
    expect(pack_variant(project([cargo], { equipment }), 0).unplaced).toEqual([{ cargoId: 'a', instance: 1, reason }])
  })

  it('keeps pinned units where they are and packs around them', () => {
    const a = row('a', { quantity: 2, stackable: false })
    const pin = at(a, 1, 0, 0, 0, 1)
    const { placements } = pack_variant(project([a], { fixedPlacements: [pin] }), 0)
    expect(placements.map((q) => [q.unitId, q.x, q.y])).toEqual([
      ['a:1', 0, 0],
      ['a:2', 0, 50],
    ])
  })
})

describe('candidate_positions', () => {
  const o = { length: 100, width: 50, height: 40 }
  it('collapses positions equal to a thousandth of a cm, the first staying', () => {
    const a = row('a', { length: 100, width: 50, height: 40 })
    const near = at(a, 1, 0, 0, 0, 1, { length: 99.9996 })
    const list = candidate_positions(o, a, body(), [at(a, 2, 100.0004, 0, 0, 2), near], rowsById([a]), true, 0, 0, false)
    const keys = list.map((p) => `${Math.round(p.x * 1000)},${Math.round(p.y * 1000)},${Math.round(p.z * 1000)}`)
    expect(new Set(keys).size).toBe(keys.length)
  })

  it('sorts floor first by level, then x, then y', () => {
    const a = row('a')
    const list = candidate_positions(o, a, body(), [at(a, 1, 0, 0, 0, 1)], rowsById([a]), true, 0, 0, false)
    const levels = list.map((p) => p.z)
    expect(levels).toEqual([...levels].sort((x, y) => x - y))
    expect(list[0]).toEqual({ x: 0, y: 0, z: 0 })
  })
})

describe('roll_cradle_positions', () => {
  it('offers the gap between two touching rolls at both ends of their common length', () => {
    const roll = row('r', { shape: 'cylinder', cylinderKind: 'roll', length: 50, width: 50, height: 200, quantity: 3 })
    const lying = (i: number, y: number) => at(roll, i, 0, y, 0, i, { length: 200, width: 50, height: 50, cylinderAxis: 'x' })
    const o = { length: 100, width: 50, height: 50, cylinderAxis: 'x' as const }
    const short = { ...roll, height: 100 }
    const positions = roll_cradle_positions(o, short, [lying(1, 0), lying(2, 50)], rowsById([roll]))
    const z = 25 + Math.sqrt(50 ** 2 - 25 ** 2) - 25
    expect(positions.map((p) => [p.x, p.y, Number(p.z.toFixed(6))])).toEqual([
      [0, 25, Number(z.toFixed(6))],
      [100, 25, Number(z.toFixed(6))],
    ])
  })
})

