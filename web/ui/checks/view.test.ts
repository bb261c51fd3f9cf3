import { describe, expect, it } from 'vitest'
import { type AxleModel } from '../../engine/core/axleModel'
import { axle_loads } from '../../engine/core/axleLoads'
import { default_balance_profile, type ContainerBalanceProfile } from '../../engine/core/balanceProfile'
import { find_preset } from '../../engine/core/catalogue'
import { container_balance } from '../../engine/core/containerBalance'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import { fill_placeholders } from '../../engine/i18n'
import { translate } from '../../engine/i18n'
import { measurement_text } from '../../engine/core/units'
import { AXLES } from './texts'
import { axle_panel, axle_value, center, check_rows, height, load_drop, load_figures, mass, percent, placed_load, profile_source, quality_figures, shown_history_count, unplaced_groups } from './view'
import type { Formats } from '../kit/measurements'
import { CHECKS } from './texts'
import { plan_quality } from '../../engine/solvers/planQuality'

const ru: Formats = { tr: (text, params) => fill_placeholders(text, params), locale: 'ru' }
const en: Formats = { tr: (text, params) => translate('en', text, params), locale: 'en' }

const MODEL: AxleModel = { kind: 'semitrailer', frontSupportX: 100, rearSupportX: 1100, tareWeight: 6000, tareCenterX: 700, frontLimit: 12000, rearLimit: 1000, grossLimit: 36000 }

function job(weights: (number | null)[], extra: Partial<Parameters<typeof body>[0]> = {}) {
  const rows = weights.map((w, i) => row(`r${i}`, { weight: w, name: `Box ${i}` }))
  const p = project(rows, { equipment: body({ length: 1360, width: 245, height: 270, doorWidth: 245, doorHeight: 265, payload: 24000, ...extra }) })
  return { p, plan: planOf(p, rows.map((r, i) => at(r, 1, 600, i * 50, 0, i + 1))) }
}

describe('formats', () => {
  it.each([
    { f: () => percent(en, 12.345), want: '12.35%' },
    { f: () => percent(en, 50), want: '50%' },
    { f: () => percent(en, null), want: '—' },
    { f: () => mass(en, 1234.5), want: '1,234.50 kg' },
    { f: () => mass(en, null), want: 'Unknown' },
    { f: () => axle_value(en, 9876.54), want: '9,876.5' },
    { f: () => axle_value(en, null), want: '—' },
  ])('$want', ({ f, want }) => expect(f()).toBe(want))
})

// The figures are stored metric; with "Inches and pounds" every one a user reads is converted and labelled.
describe('formats in inches and pounds', () => {
  const imperial: Formats = { tr: (text, params) => measurement_text(text, params, 'imperial'), locale: 'en', system: 'imperial' }
  it.each([
    { name: 'a mass', f: () => mass(imperial, 453.59237), want: '1,000.00 lb' },
    { name: 'an axle load', f: () => axle_value(imperial, 4535.9237), want: '10,000.0' },
    { name: 'the centre of gravity', f: () => center(imperial, { x: 254, y: 2.54, z: 0 }), want: 'X 100.00 / Y 1.00 / Z 0.00 in' },
    { name: 'a height', f: () => height(imperial, 254), want: '100.00 in' },
    { name: 'an axle column heading', f: () => imperial.tr(AXLES.columns[1]!), want: 'Calculated, lb' },
  ])('$name', ({ f, want }) => expect(f()).toBe(want))

  it('the quality figures convert heights, floor areas and masses', () => {
    const { p, plan } = job([100, 200])
    const texts = quality_figures(imperial, plan_quality({ ...p, unitSystem: 'imperial' }, plan)).map((figure) => figure.value)
    expect(texts.join(' | ')).not.toMatch(/\b(kg|cm|m²)\b/)
    expect(texts.join(' | ')).toMatch(/ft²/)
  })
})

describe('check_rows', () => {
  it.each([
    { name: 'current plan with every weight', weights: [10, 20], status: 'current' as const, ok: [true, true, true], mass: CHECKS.massOk },
    { name: 'one unit without weight', weights: [10, null], status: 'current' as const, ok: [true, true, false], mass: 'Вес не указан для 1 мест (1 позиций). Общая масса и центр тяжести не рассчитаны.' },
    { name: 'stale plan', weights: [10], status: 'stale' as const, ok: [false, false, false], mass: CHECKS.massPending },
  ])('$name', ({ weights, status, ok, mass }) => {
    const { p, plan } = job(weights)
    const rows = check_rows(ru, p, plan, status)
    expect(rows.map((r) => r.ok)).toEqual(ok)
    expect(rows[2]!.text).toBe(mass)
    expect(rows[1]!.text).toBe(status === 'current' ? `${weights.length} из ${weights.length} мест в плане` : CHECKS.afterCalculation)
  })
})

describe('axle_panel', () => {
  const { p, plan } = job([900, 900], { axles: MODEL })
  it.each([
    { name: 'calculated and current', current: true, busy: false, canEdit: true, enabled: true },
    { name: 'stale plan', current: false, busy: false, canEdit: true, enabled: false },
    { name: 'a run is busy', current: true, busy: true, canEdit: true, enabled: false },
    { name: 'edits disabled', current: true, busy: false, canEdit: false, enabled: false },
  ])('$name', ({ enabled, ...opts }) => {
    const panel = axle_panel(en, axle_loads(p, plan), opts)
    expect(panel.balanceEnabled).toBe(enabled)
    const rear = panel.rows.find((r) => r.status === 'over')!
    expect(rear.statusText).toBe('Exceeded')
    expect(rear.limit).toBe('1,000.0')
  })

  it('keeps the button off when the report is not calculated, even with a current plan', () => {
    const bare = job([900])
    const report = axle_loads(bare.p, bare.plan)
    expect(report.status).not.toBe('calculated')
    expect(axle_panel(en, report, { current: true, busy: false, canEdit: true }).balanceEnabled).toBe(false)
  })
})

describe('profile_source', () => {
  const balanced = (profile: ContainerBalanceProfile) => {
    const { p, plan } = job([100], { ...find_preset('40dc')!.equipment, count: 1, containerBalance: profile })
    return container_balance(p, plan)
  }
  it('links only the built-in reference; a user source stays text', () => {
    expect(profile_source(balanced(default_balance_profile('ctu-2014')))).toEqual({ kind: 'link', url: expect.stringMatching(/^https:\/\/unece\.org\//) })
    const custom = { ...(default_balance_profile('custom') as Extract<ContainerBalanceProfile, { profile: 'custom' }>), reference: 'https://evil.example/x' }
    expect(profile_source(balanced(custom))).toEqual({ kind: 'text', text: 'https://evil.example/x' })
  })
})

describe('quality and unplaced', () => {
  it('shows the figures with two decimals and groups unplaced units by row', () => {
    const { p } = job([10, 20])
    const plan = planOf(p, [at(p.cargo[0]!, 1, 0, 0, 0, 1)], [{ cargoId: 'r1', instance: 1, reason: 'Не поместилось' }])
    const figures = quality_figures(en, plan_quality(p, plan))
    expect(figures[0]).toEqual({ label: 'Placed', value: '1 place' })
    expect(figures[3]!.value).toMatch(/^\d+\.\d\d m²$/)
    expect(unplaced_groups(ru, p, plan)).toEqual([{ rowId: 'r1', name: 'Box 1', reason: 'Не поместилось', count: 1, packerLeft: true }])
  })

  it.each([
    [3, 0, 3],
    [7, 0, 5],
    [7, 1, 7],
    [40, 2, 25],
  ])('history of %i entries after %i presses shows %i', (total, presses, want) => expect(shown_history_count(total, presses)).toBe(want))
})

// A proposal that places more units may leave the heaviest and largest ones out: the review shows the mass
// and volume each plan carries and warns when the proposal carries less.
describe('the optimisation review shows what each plan carries', () => {
  const machine = row('press', { name: 'Press', length: 200, width: 150, height: 150, weight: 4200 })
  const boxes = row('parts', { name: 'Parts', length: 50, width: 40, height: 40, weight: 20, quantity: 10 })
  const loose = row('loose', { name: 'Loose', length: 50, width: 40, height: 40, weight: null, quantity: 2 })
  const ingots = row('ingots', { name: 'Ingots', length: 40, width: 40, height: 40, weight: 2000, quantity: 3 })
  const p = project([machine, boxes, loose, ingots])
  const box = (instance: number) => at(boxes, instance, 200 + (instance - 1) * 50, 0, 0, instance + 1)
  const withMachine = planOf(p, [at(machine, 1, 0, 0, 0, 1), ...[1, 2, 3, 4, 5].map(box)])
  const allBoxes = planOf(p, [...[1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map(box)])
  const movedMachine = planOf(p, [at(machine, 1, 300, 0, 0, 1), ...[1, 2, 3, 4, 5].map((i) => at(boxes, i, (i - 1) * 50, 0, 0, i + 1))])
  const withLoose = planOf(p, [box(1), at(loose, 1, 0, 100, 0, 12), at(loose, 2, 50, 100, 0, 13)])
  const ingot = (instance: number) => at(ingots, instance, 0, 100 + instance * 40, 0, 20 + instance)
  // More places and more mass, but the machine's volume is left out.
  const boxesAndIngots = planOf(p, [...[1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map(box), ...[1, 2, 3].map(ingot)])
  const ingotsAndABox = planOf(p, [box(1), ...[1, 2, 3].map(ingot)])
  const threeBoxes = planOf(p, [1, 2, 3].map(box))
  const imperial: Formats = { tr: (text, params) => measurement_text(text, params, 'imperial'), locale: 'en', system: 'imperial' }

  it.each([
    { name: 'the machine and five boxes', plan: withMachine, f: en, want: ['4,300.00 kg', '4.90 m³ · 14.18%'] },
    { name: 'ten boxes', plan: allBoxes, f: en, want: ['200.00 kg', '0.80 m³ · 2.31%'] },
    { name: 'two units of unknown weight are named', plan: withLoose, f: en, want: ['20.00 kg without 2 places of unknown weight', '0.24 m³ · 0.69%'] },
    { name: 'pounds and cubic feet', plan: withMachine, f: imperial, want: ['9,479.88 lb', '173.04 ft³ · 14.18%'] },
  ])('$name', ({ plan, f, want }) => expect(load_figures(f, placed_load(p, plan)).map((figure) => figure.value)).toEqual(want))

  it.each([
    {
      name: 'more places without the machine: less mass and volume, said with both figures',
      now: withMachine,
      next: allBoxes,
      want: 'This option places less cargo than now: mass 200.00 kg instead of 4,300.00 kg, volume 0.80 m³ instead of 4.90 m³. Check the unplaced cargo before applying.',
    },
    {
      name: 'more places and more mass but less volume: only the volume is named',
      now: withMachine,
      next: boxesAndIngots,
      want: 'This option places less cargo volume than now: 0.99 m³ instead of 4.90 m³. Check the unplaced cargo before applying.',
    },
    {
      name: 'more volume but less mass: only the mass is named',
      now: ingotsAndABox,
      next: allBoxes,
      want: 'This option places less cargo mass than now: 200.00 kg instead of 6,020.00 kg. Check the unplaced cargo before applying.',
    },
    { name: 'less known mass made up by more units of unknown weight: no warning', now: threeBoxes, next: withLoose, want: null },
    { name: 'the same cargo rearranged: no warning', now: withMachine, next: movedMachine, want: null },
    { name: 'more cargo than now: no warning', now: allBoxes, next: withMachine, want: null },
  ])('$name', ({ now, next, want }) => expect(load_drop(en, placed_load(p, now), placed_load(p, next))).toBe(want))
})
