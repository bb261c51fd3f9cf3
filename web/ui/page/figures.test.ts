import { measurement_text } from '../../engine/core/units'
import { describe, expect, it } from 'vitest'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import { fill_placeholders, translate } from '../../engine/i18n'
import type { Plan, Project } from '../../engine/core/model'
import { start_manual_build } from '../../engine/core/manualBuild'
import {
  distribution_choice,
  distribution_patch,
  document_label,
  document_language_patch,
  guide_items,
  guide_step,
  headline_figures,
  manual_build_waiting,
  project_figures,
  result_summary,
  status_pill,
  toolbar_rules,
  transport_names,
  weight_choices_disabled,
  type Formats,
} from './figures'

const en: Formats = { tr: (text, params) => translate('en', text, params), locale: 'en' }
const ru: Formats = { tr: (text, params) => fill_placeholders(text, params), locale: 'ru' }

// A 600 × 240 × 240 body (34.56 m³) with two rows: 2 boxes of 1 × 0.5 × 0.4 m and one of unknown weight.
const boxes = row('a', { name: 'Box', quantity: 2, weight: 12.25 })
const loose = row('b', { name: 'Loose', quantity: 1, weight: null })
const job = project([boxes, loose])
const full = planOf(job, [at(boxes, 1, 0, 0, 0, 1), at(boxes, 2, 100, 0, 0, 2), at(loose, 1, 200, 0, 0, 3)])
const partial = planOf(job, [at(boxes, 1, 0, 0, 0, 1)], [
  { cargoId: 'a', instance: 2, reason: 'x' },
  { cargoId: 'b', instance: 1, reason: 'x' },
])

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

describe('status pill and toolbar', () => {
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

describe('distribution', () => {
  it.each([
    { p: { strategy: 'compact' as const, distribution: 'weight' as const }, want: 'compact' },
    { p: { strategy: 'balanced' as const }, want: 'volume' },
    { p: { strategy: 'balanced' as const, distribution: 'combined' as const }, want: 'combined' },
  ])('current choice $want', ({ p, want }) => expect(distribution_choice(p)).toBe(want))

  it('sets the strategy and the distribution together', () => {
    expect(distribution_patch('compact')).toEqual({ strategy: 'compact' })
    expect(distribution_patch('weight')).toEqual({ strategy: 'balanced', distribution: 'weight' })
  })

  it.each([
    { name: 'a unit without weight', rows: [row('a'), row('b', { weight: null })], want: true },
    { name: 'every weight zero', rows: [row('a', { weight: 0 })], want: true },
    { name: 'every weight known', rows: [row('a')], want: false },
  ])('weight choices off: $name', ({ rows, want }) => expect(weight_choices_disabled(project(rows))).toBe(want))
})

describe('result_summary', () => {
  const summary = (p: Project, plan: Plan | undefined, display: 'current' | 'stale' | 'missing' | 'calculating', f = en) =>
    result_summary(f, { project: p, plan, display, figures: project_figures(p, plan) })

  it('reports a complete plan with its facts', () => {
    const s = summary(job, full, 'current')
    expect(s.title).toBe('Placed 3 of 3 cargo units in 1 transport units.')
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
    const imperial = { tr: (text: string, params?: Record<string, string | number>) => measurement_text(text, params, 'imperial'), locale: 'en', system: 'imperial' as const }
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

describe('transport names and headline figures', () => {
  it('groups a body used by several containers', () => {
    const two = project([boxes], { equipment: body({ name: 'Van', count: 3 }), containers: [body({ name: 'Van' }), body({ name: 'Van' }), body({ name: 'Box' })] })
    expect(transport_names(en, two)).toBe('Van × 2 · Box')
  })

  it('shows four cards, the fill only with a current plan', () => {
    const cards = headline_figures(en, job, full, project_figures(job, full))
    expect(cards.map((c) => [c.label, c.value, c.unit])).toEqual([
      ['Cargo units', '3', 'places'],
      ['Cargo volume', '0.60', 'm³'],
      ['Transport', '01', 'pcs.'],
      ['Volume fill', '1.7', '%'],
    ])
    expect(cards[0]!.detail).toBe('2 items in the list')
    expect(cards[3]!.detail).toBe('3 of 3 places placed')
    const none = headline_figures(en, job, undefined, project_figures(job, undefined))[3]!
    expect([none.value, none.detail, none.progress]).toEqual(['—', 'Will appear after calculation', undefined])
  })

  it('gives the volume and the total weight of an imperial project in its own units', () => {
    const weighed = project([boxes], { unitSystem: 'imperial' })
    const imperial = { tr: (text: string, params?: Record<string, string | number>) => measurement_text(text, params, 'imperial'), locale: 'en', system: 'imperial' as const }
    const volume = headline_figures(imperial, weighed, undefined, project_figures(weighed, undefined))[1]!
    expect([volume.value, volume.unit, volume.detail]).toEqual(['14.13', 'ft³', 'Total weight 54.0 lb'])
  })

  it('words the cards for one unit in one row in the singular', () => {
    const one = project([row('a', { quantity: 1, weight: null })])
    const [units, volume] = headline_figures(en, one, undefined, project_figures(one, undefined))
    expect([units!.unit, units!.detail, volume!.detail]).toEqual(['place', '1 item in the list', 'Weight not set: 1 place'])
  })

  it('numbers per-container bodies by preset', () => {
    const p = project([boxes], { equipment: body({ count: 2 }), containers: [body({ preset: '40hc' }), body({ preset: '20dv' })] })
    expect(headline_figures(en, p, undefined, project_figures(p, undefined))[2]!.detail).toBe('1: 40HC · 2: 20DV')
  })
})

describe('document languages', () => {
  const supported = ['en', 'de', 'pl']
  const now = new Date('2026-03-01T10:00:00.000Z')
  it.each([
    { name: 'a supported language', p: job, which: 'primary' as const, value: 'de', want: { documentLanguage: 'de', updatedAt: now.toISOString() } },
    { name: 'the empty choice removes it', p: { ...job, documentSecondaryLanguage: 'pl' as const }, which: 'secondary' as const, value: '', want: { documentSecondaryLanguage: undefined, updatedAt: now.toISOString() } },
    { name: 'an unsupported value', p: job, which: 'primary' as const, value: 'pt', want: null },
    { name: 'the stored value again', p: { ...job, documentLanguage: 'de' as const }, which: 'primary' as const, value: 'de', want: null },
  ])('$name', ({ p, which, value, want }) => expect(document_language_patch(p, which, value, supported, now)).toEqual(want))

  it.each([
    { p: job, want: 'English' },
    { p: { ...job, documentLanguage: 'de' as const, documentSecondaryLanguage: 'pl' as const }, want: 'Deutsch + Polski' },
    { p: { ...job, documentLanguage: 'de' as const, documentSecondaryLanguage: 'de' as const }, want: 'Deutsch' },
  ])('label $want', ({ p, want }) => expect(document_label(p, 'en')).toBe(want))
})
