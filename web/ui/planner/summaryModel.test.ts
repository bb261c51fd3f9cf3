import { describe, expect, it } from 'vitest'
import type { Plan, Project } from '../../engine/core/model'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import { boxes, en, full, imperial, job, partial, ru } from '../../tests/planner/plannerPage'
import { project_figures } from './projectFigures'
import { result_summary, transport_names } from './summaryModel'

describe('result_summary', () => {
  const summary = (p: Project, plan: Plan | undefined, display: 'current' | 'stale' | 'missing' | 'calculating', f = en) =>
    result_summary(f, { project: p, plan, display, figures: project_figures(p, plan) })

  it('reports a complete plan with its facts', () => {
    const s = summary(job, full, 'current')
    expect(s.title).toBe('Placed 3 of 3 cargo units in 1 transport unit.')
    expect(s.attention).toBe(false)
    expect(s.facts.map((f) => f.label)).toEqual(['Transport', 'Cargo weight', 'Volume fill'])
    expect(s.facts[1]!.value).toBe('Weight not set: 1 place')
    expect(s.facts[2]!.value).toBe('1.7 %')
    expect(s.warnings[0]).toBe('1 unit without weight. Volume fill is available; total weight and center of gravity are not yet known.')
  })

  it('counts unplaced units and warns about them after the weight warning', () => {
    const weighed = project([boxes])
    const plan = planOf(weighed, [at(boxes, 1, 0, 0, 0, 1)], [{ cargoId: 'a', instance: 2, reason: 'x' }])
    const s = summary(weighed, plan, 'current', ru)
    expect(s.attention).toBe(true)
    expect(s.facts[0]).toEqual({ label: 'Не размещено', value: '1' })
    expect(s.facts.find((f) => f.label === 'Вес груза')!.value).toBe('Общий вес 24,5 кг')
    expect(s.warnings).toEqual(['Размещено 1 из 2. Проверьте оставшиеся места.'])
  })

  it('gives the total weight in pounds for a project in inches and pounds', () => {
    const weighed = project([boxes])
    const plan = planOf(weighed, [at(boxes, 1, 0, 0, 0, 1)], [{ cargoId: 'a', instance: 2, reason: 'x' }])
    const s = summary(weighed, plan, 'current', imperial)
    expect(s.facts.find((f) => f.label === 'Cargo weight')!.value).toBe('Total weight 54.0 lb')
  })

  it.each([
    { display: 'calculating' as const, plan: full, want: 'Selecting cargo locations…' },
    { display: 'stale' as const, plan: partial, want: 'Plan requires recalculation' },
    { display: 'missing' as const, plan: undefined, want: 'No calculation yet.' },
  ])('title while $display, without facts', ({ display, plan, want }) => {
    const s = summary(job, plan, display)
    expect([s.title, s.facts]).toEqual([want, []])
  })

  it('warns about a stored plan that ignores the floor rule', () => {
    const floor = project([boxes], { floorFirst: true })
    const plan = { ...planOf(floor, [at(boxes, 1, 0, 0, 0, 1), at(boxes, 2, 100, 0, 0, 2)]), floorFirst: false }
    expect(summary(floor, plan, 'stale').warnings).toEqual(['Saved layout does not confirm floor priority. Recalculate it.'])
  })

  it('lists blocked units and the distinct non-loading issues once each', () => {
    // Two rolls lying on their side: two roll issues that share one detail.
    const roll = row('r', { name: 'Roll', shape: 'cylinder', length: 50, width: 50, height: 100, quantity: 2, cylinderKind: 'roll' })
    const p = project([roll])
    const plan = planOf(p, [at(roll, 1, 0, 0, 0, 1, { length: 100, width: 50, height: 50, cylinderAxis: 'x' }), at(roll, 2, 0, 100, 0, 2, { length: 100, width: 50, height: 50, cylinderAxis: 'x' })])
    const s = summary(p, plan, 'current')
    const rollDetail = 'Roll: verified wheel chocks and securing are required.'
    expect(s.warnings.filter((w) => w === rollDetail)).toHaveLength(1)
    expect(s.issues.filter((w) => w === rollDetail)).toHaveLength(2)
  })
})

describe('transport_names', () => {
  it('groups a body used by several containers', () => {
    const two = project([boxes], { equipment: body({ name: 'Van', count: 3 }), containers: [body({ name: 'Van' }), body({ name: 'Van' }), body({ name: 'Box' })] })
    expect(transport_names(en, two)).toBe('Van × 2 · Box')
  })
})
