import { describe, expect, it } from 'vitest'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import { find_preset } from '../core/catalogue'
import type { Plan, Project } from '../core/model'
import { solve_plan } from './solvePlan'
import { unplaced_causes } from './unplacedCause'

const truck = { ...find_preset('truck')!.equipment, count: 1 }
const van = { ...find_preset('van')!.equipment, count: 1 }

// Europallets that stand on the floor only: the 13.6 m trailer's floor holds 33 of them.
const pallets = row('pal', { length: 120, width: 80, height: 150, weight: 400, quantity: 46, floorOnly: true, stackable: false })
const pallet = (quantity: number) => ({ ...pallets, quantity })

function solved(p: Project): { p: Project; plan: Plan } {
  return { p, plan: solve_plan(p) }
}

describe('unplaced_causes', () => {
  it.each([
    {
      name: 'floor-only pallets past a full trailer floor',
      job: () => solved(project([pallets], { equipment: truck })),
      want: { pal: 'floor' },
    },
    {
      name: 'boxes past the payload of a van',
      job: () => solved(project([row('box', { length: 40, width: 30, height: 30, weight: 20, quantity: 76 })], { equipment: van })),
      want: { box: 'payload' },
    },
    {
      name: 'floor-only boxes past one body out of payload and another out of floor',
      job: () =>
        solved(
          project([row('crate', { length: 100, width: 100, height: 50, weight: 60, quantity: 10, floorOnly: true })], {
            equipment: body({ count: 2 }),
            containers: [body({ payload: 100 }), body({ length: 240, width: 240 })],
          }),
        ),
      want: { crate: 'mixed' },
    },
    {
      name: 'units of the same rows that are not floor-only, with payload to spare',
      job: () => solved(project([{ ...pallets, floorOnly: false, weight: 100, height: 200 }], { equipment: truck })),
      want: {},
    },
    {
      name: 'a unit longer than every body, which keeps the dimensions reason alone',
      job: () => solved(project([row('long', { length: 1500, quantity: 1 })], { equipment: truck })),
      want: {},
    },
    {
      name: 'a floor-only unit taken off a floor that still has room',
      job: () => {
        const p = project([pallet(2)], { equipment: truck })
        return { p, plan: planOf(p, [at(pallet(2), 1, 0, 0, 0, 1)], [{ cargoId: 'pal', instance: 2, reason: 'Ручное удаление' }]) }
      },
      want: {},
    },
    {
      name: 'a floor-only unit beside a drum on the floor, whose round footprint leaves room in the corners',
      job: () => {
        const drum = row('drum', { shape: 'cylinder', length: 240, width: 240, height: 100, quantity: 1 })
        // The drum fills the body's width, yet a 30 cm crate fits in a corner beside its curve.
        const crate = row('crate', { length: 30, width: 30, height: 30, floorOnly: true })
        const p = project([drum, crate], { equipment: body({ length: 240, width: 240 }) })
        return { p, plan: planOf(p, [at(drum, 1, 0, 0, 0, 1, { cylinderAxis: 'z' })], [{ cargoId: 'crate', instance: 1, reason: 'x' }]) }
      },
      want: {},
    },
  ])('$name', ({ job, want }) => {
    const { p, plan } = job()
    expect(plan.unplaced.length).toBeGreaterThan(0)
    expect(Object.fromEntries(unplaced_causes(p, plan))).toEqual(want)
  })
})
