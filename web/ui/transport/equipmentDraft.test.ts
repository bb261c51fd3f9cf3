import { describe, expect, it } from 'vitest'
import { CUSTOM_BODY_NAME, find_preset } from '../../engine/core/catalogue'
import { default_axle_model, default_tractor_model } from '../../engine/core/axleModel'
import { default_balance_profile } from '../../engine/core/balanceProfile'
import { parse_measure } from '../../engine/core/units'
import type { Equipment } from '../../engine/core/model'
import {
  balance_switched_on,
  change_axle_kind,
  choose_preset,
  draft_from_project,
  edit_dimension,
  edit_gap,
  equipment_to_save,
  is_mixed_fleet,
  make_custom,
  needs_detail,
  parse_count,
  resize_draft,
  set_axles,
  switch_balance_profile,
  type EditTarget,
} from './equipmentDraft'

const preset = (key: string, extra: Partial<Equipment> = {}): Equipment => ({ ...structuredClone(find_preset(key)!.equipment), count: 1, ...extra })
const fortyWithModels = () =>
  preset('40dc', { axles: default_axle_model('semitrailer', 1203), containerBalance: default_balance_profile('ctu-2014') })

describe('draft_from_project', () => {
  it.each([
    { name: 'a shared body is repeated per container', project: { equipment: preset('40hc', { count: 3 }) }, want: ['40hc', '40hc', '40hc'] },
    {
      name: 'a per-container list is taken as it is',
      project: { equipment: preset('20dc', { count: 2 }), containers: [preset('20dc'), preset('van')] },
      want: ['20dc', 'van'],
    },
  ])('$name', ({ project, want }) => {
    const draft = draft_from_project(project)
    expect(draft.map((b) => b.preset)).toEqual(want)
    expect(draft.every((b) => b.count === 1)).toBe(true)
  })
})

describe('body edits', () => {
  it('editing the length of a 40 ft container makes it custom and drops its axle and balance data', () => {
    const [body] = edit_dimension([fortyWithModels()], 'all', 'length', 1219.2)
    expect(body).toEqual({ ...preset('40dc'), preset: 'custom', name: CUSTOM_BODY_NAME, length: 1219.2 })
  })

  it.each([
    { name: 'an empty dimension counts as 0', edit: (d: Equipment[]) => edit_dimension(d, 'all', 'payload', null), want: { payload: 0, preset: 'custom' } },
    { name: 'the gap changes nothing else', edit: (d: Equipment[]) => edit_gap(d, 'all', 2.5), want: { gap: 2.5, preset: '40dc', axles: default_axle_model('semitrailer', 1203) } },
    {
      name: 'a preset replaces the body, keeps the gap and drops the models',
      edit: (d: Equipment[]) => choose_preset(edit_gap(d, 'all', 3), 'all', 'truck'),
      want: { ...preset('truck'), gap: 3, axles: undefined, containerBalance: undefined },
    },
    {
      name: '"Your transport" on a preset keeps figures and axles and drops the preset balance profile',
      edit: (d: Equipment[]) => make_custom(d, 'all'),
      want: { preset: 'custom', name: CUSTOM_BODY_NAME, length: 1203, axles: default_axle_model('semitrailer', 1203), containerBalance: undefined },
    },
  ])('$name', ({ edit, want }) => {
    const [body] = edit([fortyWithModels()])
    expect(body).toMatchObject(Object.fromEntries(Object.entries(want).filter(([, v]) => v !== undefined)))
    for (const [k, v] of Object.entries(want)) if (v === undefined) expect(body).not.toHaveProperty(k)
  })

  it('a custom body keeps its own balance profile when made custom again', () => {
    const own = { ...preset('40dc'), preset: 'custom', name: CUSTOM_BODY_NAME, containerBalance: default_balance_profile('custom') }
    expect(make_custom([own], 'all')[0]!.containerBalance).toEqual(default_balance_profile('custom'))
  })

  it.each<{ target: EditTarget; want: string[] }>([
    { target: 'all', want: ['40hc', '40hc'] },
    { target: 1, want: ['40dc', '40hc'] },
  ])('choosing a preset for target $target changes only the edited bodies', ({ target, want }) => {
    const draft = choose_preset([preset('40dc'), preset('40dc')], target, '40hc')
    expect(draft.map((b) => b.preset)).toEqual(want)
    expect(is_mixed_fleet(draft)).toBe(target !== 'all')
  })
})

describe('resize_draft', () => {
  it('2 → 4 copies the last body without its models, 4 → 1 keeps the first body and resets a target past the end', () => {
    const first = preset('20dc')
    const second = fortyWithModels()
    const four = resize_draft([first, second], 1, 4)
    expect(four.target).toBe(1)
    expect(four.draft.slice(2)).toEqual([preset('40dc'), preset('40dc')])
    expect(four.draft[1]).toEqual(second)
    const one = resize_draft(four.draft, 2, 1)
    expect(one).toEqual({ draft: [first], target: 'all' })
  })

  it.each([0, 11, 2.5, Number.NaN])('refuses %s', (count) => {
    expect(() => resize_draft([preset('20dc')], 'all', count)).toThrow('Количество транспорта: от 1 до 10')
  })

  it.each([
    { text: '4', want: 4 },
    { text: '10', want: 10 },
    { text: '0', want: undefined },
    { text: '11', want: undefined },
    { text: '2.5', want: undefined },
    { text: '', want: undefined },
  ])('the quantity field reads "$text" as $want', ({ text, want }) => expect(parse_count(text)).toBe(want))
})

describe('needs_detail', () => {
  it.each([
    { name: 'an exact quick preset', draft: [preset('40hc')], want: false },
    { name: 'a catalogue body that is no quick preset', draft: [preset('45hc')], want: true },
    { name: 'a quick preset with a changed figure', draft: [preset('van', { payload: 900 })], want: true },
    { name: 'a gap', draft: [preset('van', { gap: 1 })], want: true },
    { name: 'a floor-pressure limit', draft: [preset('van', { floorPressureLimit: 500 })], want: true },
    { name: 'an axle model', draft: set_axles([preset('truck')], 'all', default_axle_model()), want: true },
    { name: 'a mixed fleet', draft: [preset('20dc'), preset('40dc')], want: true },
  ])('$name: $want', ({ draft, want }) => expect(needs_detail(draft)).toBe(want))
})

describe('axle and balance models', () => {
  it.each([
    { kind: 'semitrailer' as const, keeps: true },
    { kind: 'rigid' as const, keeps: false },
    { kind: 'trailer' as const, keeps: false },
  ])('changing the kind to $kind keeps the tractor: $keeps', ({ kind, keeps }) => {
    const model = { ...default_axle_model(), tractor: default_tractor_model() }
    expect('tractor' in change_axle_kind(model, kind)).toBe(keeps)
  })

  it.each([
    { name: 'a sea container', body: preset('40hc'), want: 'ctu-2014' },
    { name: 'a road vehicle', body: preset('truck'), want: 'custom' },
    { name: 'a custom body', body: { ...preset('40hc'), preset: 'custom' }, want: 'custom' },
  ])('switching balance on for $name starts with $want', ({ body, want }) => expect(balance_switched_on(body).profile).toBe(want))

  it('switching the profile keeps the tare mass and centre', () => {
    const ctu = { ...default_balance_profile('ctu-2014'), tareWeight: 3750, tareCenter: { x: 600, y: null, z: 100 } }
    expect(switch_balance_profile(ctu, 'custom')).toEqual({ ...default_balance_profile('custom'), tareWeight: 3750, tareCenter: ctu.tareCenter })
  })
})

describe('saving and display', () => {
  it('the first body carries the count and the list holds every body with count 1', () => {
    const saved = equipment_to_save([preset('20dc'), preset('van')])
    expect(saved.equipment).toEqual(preset('20dc', { count: 2 }))
    expect(saved.containers).toEqual([preset('20dc'), preset('van')])
  })

  it.each([
    { name: 'an imperial 40 ft length', text: '480', quantity: 'length' as const, want: 1219.2 },
    { name: 'an imperial payload of 10,000 lb', text: '10000', quantity: 'mass' as const, want: 4535.9237 },
  ])('$name stores $want metric', ({ text, quantity, want }) => {
    const [body] = edit_dimension([preset('40dc')], 'all', quantity === 'length' ? 'length' : 'payload', parse_measure(text, quantity, 'imperial')!)
    expect(quantity === 'length' ? body!.length : body!.payload).toBe(want)
  })
})
