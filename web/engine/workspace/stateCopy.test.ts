import { describe, expect, it } from 'vitest'
import { planOf, project, row } from '../../tests/planner/fixtures'
import { copy_plan, copy_project } from './stateCopy'

describe('state copies', () => {
  it('share rows of plain values and the fingerprint text, copy everything else, and keep the member order', () => {
    const original = project([row('a', { note: 'long note' }), row('b', { massCenter: { x: 1, y: 2, z: 3 } })], { planningNotes: ['low'] })
    const copy = copy_project(original)
    expect(copy).toEqual(original)
    expect(Object.keys(copy)).toEqual(Object.keys(original))
    expect(copy.cargo).not.toBe(original.cargo)
    expect(copy.cargo[0]).toBe(original.cargo[0])
    expect(copy.cargo[1]).not.toBe(original.cargo[1])
    expect(copy.equipment).not.toBe(original.equipment)
    expect(copy.planningNotes).not.toBe(original.planningNotes)
    const plan = planOf(original, [])
    const planCopy = copy_plan(plan)
    expect(planCopy).toEqual(plan)
    expect(Object.keys(planCopy)).toEqual(Object.keys(plan))
    expect(planCopy.placements).not.toBe(plan.placements)
  })
})
