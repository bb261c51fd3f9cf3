import { describe, expect, it } from 'vitest'
import { translate } from '../../engine/i18n'
import { project, row } from '../../tests/planner/fixtures'
import { full, job } from '../../tests/planner/plannerPage'
import { guide_items, guide_step } from './guideSteps'
import { project_figures } from './projectFigures'

describe('guide', () => {
  const invalid = project([row('a', { quantity: 0 })])
  it.each([
    { name: 'no cargo', p: project([]), plan: undefined, opened: false, want: 'cargo' },
    { name: 'rows with a validation message', p: invalid, plan: undefined, opened: true, want: 'cargo' },
    { name: 'valid cargo, transport not seen', p: job, plan: undefined, opened: false, want: 'equipment' },
    { name: 'transport tab opened', p: job, plan: undefined, opened: true, want: 'calculate' },
    { name: 'a current plan', p: job, plan: full, opened: false, want: 'result' },
  ])('$name → $want', ({ p, plan, opened, want }) => {
    const f = project_figures(p, plan)
    expect(guide_step(f, plan !== undefined, opened)).toBe(want)
  })

  it('marks earlier steps done and the calculate step busy while a calculation runs', () => {
    const states = (calculating: boolean) => guide_items('result', calculating).map((i) => [i.done, i.state && translate('en', i.state)])
    expect(states(false)).toEqual([[true, 'Done'], [true, 'Done'], [true, 'Done'], [false, 'Now']])
    expect(states(true)).toEqual([[true, 'Done'], [true, 'Done'], [false, 'Calculating…'], [false, 'Now']])
  })
})
