// Small builders of rows, projects and plans for the core's tests and benchmarks.

import { plan_fingerprint } from '../../engine/core/fingerprint'
import type { CargoRow, Equipment, Placement, Plan, Project, Vec3 } from '../../engine/core/model'
import { pallet_height, pallet_mass } from '../../engine/core/pallet'

export function row(id: string, overrides: Partial<CargoRow> = {}): CargoRow {
  return {
    id,
    name: `Row ${id}`,
    length: 100,
    width: 50,
    height: 40,
    quantity: 1,
    weight: 10,
    shape: 'box',
    color: '#e7a35d',
    upright: true,
    stackable: true,
    floorOnly: false,
    note: '',
    ...overrides,
  }
}

export function body(overrides: Partial<Equipment> = {}): Equipment {
  return { preset: 'custom', name: 'Body', length: 600, width: 240, height: 240, doorWidth: 240, doorHeight: 240, payload: 10000, count: 1, gap: 0, ...overrides }
}

export function project(cargo: CargoRow[], overrides: Partial<Project> = {}): Project {
  return {
    id: 'p1',
    name: 'Job',
    reference: '',
    origin: '',
    destination: '',
    updatedAt: '2026-01-01T00:00:00.000Z',
    cargo,
    equipment: body(),
    strategy: 'compact',
    ...overrides,
  }
}

/** A placement of instance `instance` of the row with the row's own extents unless given. */
export function at(r: CargoRow, instance: number, x: number, y: number, z: number, step: number, overrides: Partial<Placement> = {}): Placement {
  return { unitId: `${r.id}:${instance}`, cargoId: r.id, instance, container: 0, x, y, z, length: r.length, width: r.width, height: r.height, step, ...overrides }
}

export function planOf(p: Project, placements: Placement[], unplaced: Plan['unplaced'] = []): Plan {
  return { placements, unplaced, fingerprint: plan_fingerprint(p), duration: 0, floorFirst: true }
}

/** A valid pallet row carrying `count` copies of a 40 × 30 × 20 box of 5 kg side by side on a EUR deck. */
export function palletRow(id = 'pal', count = 2, number = 1): CargoRow {
  const source = row('src', { name: 'Carton', length: 40, width: 30, height: 20, weight: 5, quantity: 1 })
  const items = Array.from({ length: count }, (_, i) => ({
    sourceCargoId: 'src',
    sourceInstance: i + 1 + (number - 1) * count,
    cargo: source,
    placement: { ...at(source, i + 1 + (number - 1) * count, (i % 3) * 40, Math.floor(i / 3) * 30, 0, i + 1) },
  }))
  const spec = { preset: 'eur12080' as const, length: 120, width: 80, deckHeight: 14.4, maxHeight: 150, tareWeight: 25, maxGrossWeight: 1500, gap: 0 }
  const record = { version: 1 as const, number, spec, items, knownWeight: 0, weight: null as number | null, massCenter: null as Vec3 | null }
  const mass = pallet_mass(record)
  Object.assign(record, mass)
  return row(id, {
    name: 'Pallet',
    length: 120,
    width: 80,
    height: pallet_height(record),
    weight: mass.weight,
    rotation: 'horizontal',
    floorOnly: true,
    stackable: false,
    maxTopLoad: 0,
    ...(mass.massCenter ? { massCenter: mass.massCenter } : {}),
    pallet: record,
  })
}
