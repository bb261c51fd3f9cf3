import { describe, expect, it } from 'vitest'
import { start_manual_build } from '../../engine/core/manualBuild'
import { translate } from '../../engine/i18n'
import { at, planOf } from '../../tests/planner/fixtures'
import { boxes, full, job, partial } from '../../tests/planner/plannerPage'
import { manual_build_waiting, status_pill } from './pillState'

describe('status pill', () => {
  it.each([
    { busy: true, current: true, manual: false, want: ['Calculating…', false] },
    { busy: false, current: true, manual: false, want: ['Plan calculated', true] },
    { busy: false, current: false, manual: false, want: ['Draft', false] },
    { busy: false, current: true, manual: true, want: ['Manual loading', false] },
    { busy: false, current: false, manual: true, want: ['Draft', false] },
  ])('busy $busy, current $current, manual $manual', ({ busy, current, manual, want }) => {
    const pill = status_pill(busy, current, manual)
    expect([translate('en', pill.label), pill.ready]).toEqual(want)
  })

  it.each([
    { name: 'a manual build from scratch', plan: start_manual_build(job), want: true },
    { name: 'a manual build with one unit placed', plan: planOf(job, [at(boxes, 1, 0, 0, 0, 1)], start_manual_build(job).unplaced.slice(1)), want: true },
    { name: 'a calculated plan with units left over', plan: partial, want: false },
    { name: 'a complete plan', plan: full, want: false },
    { name: 'no plan', plan: undefined, want: false },
  ])('manual build waiting: $name', ({ plan, want }) => expect(manual_build_waiting(plan)).toBe(want))
})
