import { describe, expect, it } from 'vitest'
import type { Project } from '../../engine/core/model'
import { row } from '../../tests/planner/fixtures'
import { full, job } from '../../tests/planner/plannerPage'
import { project_figures } from './projectFigures'

describe('project_figures', () => {
  it('sums units, volume and units without weight; fill only for a current plan', () => {
    const f = project_figures(job, full)
    expect(f).toMatchObject({ units: 3, unitsWithoutWeight: 1, messages: [] })
    expect(f.volume).toBeCloseTo(0.6)
    expect(f.fill).toBeCloseTo((0.6 / 34.56) * 100)
    const edited: Project = { ...job, name: 'x', cargo: [...job.cargo, row('c')] }
    expect(project_figures(edited, full).fill).toBeNull()
  })
})
