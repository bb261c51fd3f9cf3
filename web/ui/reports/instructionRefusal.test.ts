import { describe, expect, it } from 'vitest'
import { at, planOf, project, row } from '../../tests/planner/fixtures'
import { instruction_refusal } from './loadingInstructions'
import { INSTRUCTIONS } from './reportTexts'

const r = row('a', { quantity: 2 })
const job = project([r])
const plan = planOf(job, [at(r, 1, 0, 0, 0, 1), at(r, 2, 100, 0, 0, 2)])

describe('instruction_refusal', () => {
  it.each([
    { name: 'the default stage size', perStage: undefined, p: job, pl: plan, want: null },
    { name: '12 units per stage', perStage: 12, p: job, pl: plan, want: null },
    { name: '13 units per stage', perStage: 13, p: job, pl: plan, want: INSTRUCTIONS.perStage },
    { name: '0 units per stage', perStage: 0, p: job, pl: plan, want: INSTRUCTIONS.perStage },
    { name: 'no plan', perStage: undefined, p: job, pl: undefined, want: INSTRUCTIONS.calculateFirst },
    { name: 'a plan calculated before the last edit', perStage: undefined, p: project([{ ...r, weight: 11 }]), pl: plan, want: INSTRUCTIONS.calculateFirst },
    { name: 'a layout with overlapping units', perStage: undefined, p: job, pl: planOf(job, [at(r, 1, 0, 0, 0, 1), at(r, 2, 50, 0, 0, 2)]), want: INSTRUCTIONS.invalidLayout },
  ])('$name', ({ perStage, p, pl, want }) => expect(instruction_refusal(p, pl, perStage)).toBe(want))
})
