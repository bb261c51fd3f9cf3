// Small builders of rows, projects and plans for the core's tests and benchmarks.

import { plan_fingerprint } from './fingerprint'
import type { CargoRow, Equipment, Placement, Plan, Project } from './model'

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
