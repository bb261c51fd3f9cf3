import { describe, expect, it } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import { job } from '../../tests/planner/plannerPage'
import { project_figures } from './projectFigures'
import { toolbar_rules } from './toolbarRules'

describe('toolbar rules', () => {
  it.each([
    { name: 'ready project', p: job, canEdit: true, busy: false, current: true, want: [false, false, false, false] },
    { name: 'edits disabled', p: job, canEdit: false, busy: false, current: true, want: [true, false, false, true] },
    { name: 'a run is busy', p: job, canEdit: true, busy: true, current: true, want: [true, false, false, true] },
    { name: 'no current plan', p: job, canEdit: true, busy: false, current: false, want: [false, false, false, true] },
    { name: 'no rows', p: project([]), canEdit: true, busy: false, current: false, want: [true, true, true, true] },
    { name: 'only cylinders', p: project([row('c', { shape: 'cylinder', width: 100 })]), canEdit: true, busy: false, current: false, want: [false, true, false, true] },
  ])('$name', ({ p, canEdit, busy, current, want }) => {
    const r = toolbar_rules({ project: p, figures: project_figures(p, undefined), canEdit, busy, current, simple: false })
    expect([r.findTransportDisabled, r.palletsDisabled, r.buildDisabled, r.improveDisabled]).toEqual(want)
  })
})
