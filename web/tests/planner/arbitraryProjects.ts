// Generated projects for the solvers' property tests: mixed boxes and cylinders, rotation rules, floor-only
// rows, unload orders, top loads, centres of gravity and one to ten containers, all valid by the project rules.

import fc from 'fast-check'
import { body, project, row } from './fixtures'
import type { CargoRow, Equipment, Project } from '../../engine/core/model'

export interface ProjectShape {
  /** Most rows and units; the sizes keep a property run fast. */
  maxRows: number
  maxQuantity: number
  maxContainers: number
}

/** True about once in `n` draws. */
const rarely = (n: number) => fc.integer({ min: 1, max: n }).map((v) => v === 1)

const arbitraryBody = (count: number): fc.Arbitrary<Equipment> =>
  fc
    .record({
      length: fc.integer({ min: 80, max: 600 }),
      width: fc.integer({ min: 80, max: 250 }),
      height: fc.integer({ min: 80, max: 260 }),
      narrowDoor: fc.integer({ min: 0, max: 40 }),
      lowDoor: fc.integer({ min: 0, max: 30 }),
      payload: fc.constantFrom(150, 600, 3000, 20000),
      gap: fc.constantFrom(0, 0, 1, 2.5),
    })
    .map((b) =>
      body({
        length: b.length,
        width: b.width,
        height: b.height,
        doorWidth: b.width - Math.min(b.narrowDoor, b.width - 20),
        doorHeight: b.height - Math.min(b.lowDoor, b.height - 20),
        payload: b.payload,
        gap: b.gap,
        count,
      }),
    )

const arbitraryRow = (index: number, maxQuantity: number, knownWeight: boolean): fc.Arbitrary<CargoRow> =>
  fc
    .record({
      kind: fc.constantFrom('box', 'box', 'box', 'roll', 'bucket'),
      length: fc.integer({ min: 15, max: 130 }),
      width: fc.integer({ min: 15, max: 100 }),
      height: fc.integer({ min: 10, max: 120 }),
      quantity: fc.integer({ min: 1, max: maxQuantity }),
      weight: knownWeight ? fc.integer({ min: 1, max: 120 }) : fc.option(fc.integer({ min: 0, max: 120 }), { freq: 5 }),
      rotation: fc.constantFrom(undefined, 'horizontal', 'all'),
      upright: fc.boolean(),
      stackable: fc.boolean(),
      floorOnly: rarely(5),
      maxTopLoad: fc.option(fc.constantFrom(0, 15, 60, 400), { freq: 3 }),
      unloadOrder: fc.option(fc.integer({ min: 0, max: 3 }), { freq: 2 }),
      centre: fc.option(fc.record({ x: fc.double({ min: 0, max: 1, noNaN: true }), y: fc.double({ min: 0, max: 1, noNaN: true }), z: fc.double({ min: 0, max: 1, noNaN: true }) }), { freq: 4 }),
    })
    .map((r) => {
      const cylinder = r.kind !== 'box'
      const diameter = Math.min(r.length, 90)
      const base = row(`r${index}`, {
        name: `Row ${index}`,
        shape: cylinder ? 'cylinder' : 'box',
        length: cylinder ? diameter : r.length,
        width: cylinder ? diameter : r.width,
        height: r.height,
        quantity: r.quantity,
        weight: r.weight,
        upright: r.upright,
        stackable: r.stackable,
        floorOnly: r.floorOnly,
      })
      if (r.kind === 'roll') base.cylinderKind = 'roll'
      if (r.kind === 'bucket' && index % 2 === 0) base.cylinderKind = 'bucket'
      if (r.rotation !== undefined) base.rotation = r.rotation as CargoRow['rotation']
      if (r.maxTopLoad !== null && base.weight !== null) base.maxTopLoad = r.maxTopLoad
      if (r.unloadOrder !== null) base.unloadOrder = r.unloadOrder
      if (r.centre !== null && !cylinder) {
        base.massCenter = { x: Math.round(r.centre.x * base.length), y: Math.round(r.centre.y * base.width), z: Math.round(r.centre.z * base.height) }
      }
      return base
    })

/** Valid projects of the given size. */
export function arbitraryProject(shape: ProjectShape): fc.Arbitrary<Project> {
  return fc
    .record({
      count: fc.integer({ min: 1, max: shape.maxContainers }),
      rows: fc.integer({ min: 1, max: shape.maxRows }),
      distinctBodies: fc.boolean(),
      strategy: fc.constantFrom('compact', 'compact', 'balanced'),
      distribution: fc.constantFrom(undefined, 'volume', 'weight', 'combined'),
      orderMode: fc.constantFrom(undefined, 'auto', 'list'),
      floorFirst: fc.constantFrom(undefined, true, false),
      straight: rarely(4),
      balanceCenter: rarely(4),
      clearances: fc.option(fc.record({ wall: fc.constantFrom(0, 2), ceiling: fc.constantFrom(0, 5), door: fc.constantFrom(0, 3) }), { freq: 3 }),
      handlingLift: fc.option(fc.constantFrom(0, 5), { freq: 3 }),
      seed: fc.integer(),
    })
    .chain((s) => {
      const knownWeight = s.balanceCenter || (s.strategy === 'balanced' && (s.distribution === 'weight' || s.distribution === 'combined'))
      const rows = fc.tuple(...Array.from({ length: s.rows }, (_, i) => arbitraryRow(i, shape.maxQuantity, knownWeight)))
      const bodies = s.distinctBodies && s.count > 1 ? fc.tuple(...Array.from({ length: s.count }, () => arbitraryBody(1))) : fc.constant(undefined)
      return fc.tuple(rows, arbitraryBody(s.count), bodies).map(([cargo, equipment, containers]) => {
        const overrides: Partial<Project> = { equipment, strategy: s.strategy as Project['strategy'] }
        if (containers) overrides.containers = containers
        if (s.distribution !== undefined) overrides.distribution = s.distribution as Project['distribution']
        if (s.orderMode !== undefined) overrides.orderMode = s.orderMode as Project['orderMode']
        if (s.floorFirst !== undefined) overrides.floorFirst = s.floorFirst
        if (s.straight) overrides.loadingMode = 'straight'
        if (s.balanceCenter) overrides.balanceCenter = true
        if (s.clearances !== null) overrides.clearances = s.clearances
        if (s.handlingLift !== null) overrides.handlingLift = s.handlingLift
        return project(cargo, overrides)
      })
    })
}
