import { describe, expect, it } from 'vitest'
import { body, project, row } from '../../tests/planner/fixtures'
import { find_preset } from '../core/catalogue'
import type { Equipment, FleetOptions } from '../core/model'
import { vehicle_rate_key } from './fleetOptions'
import { default_fleet_presets, fleet_summary, load_fleet_settings } from './fleetSettings'

const preset = (id: string, count = 1): Equipment => ({ ...structuredClone(find_preset(id)!.equipment), count })
const job = project([row('a')], { equipment: preset('40hc') })
const saved = (overrides: Partial<FleetOptions> = {}): FleetOptions => ({
  presetIds: ['20dc'],
  maxVehicles: 10,
  objective: 'units',
  rates: {},
  currency: 'EUR',
  rateDate: '2026-11-01',
  ...overrides,
})
const DEFAULTS = ['40hc', '20dc', '40dc']

describe('load_fleet_settings', () => {
  it('gives nothing without a record or for a record that fails its schema', () => {
    expect(load_fleet_settings(job, undefined, DEFAULTS)).toBeNull()
    expect(load_fleet_settings(job, { ...saved(), extra: 1 }, DEFAULTS)).toBeNull()
  })

  it('keeps the first four of five known types and says so', () => {
    const got = load_fleet_settings(job, saved({ presetIds: ['20dc', '40dc', '40hc', 'truck', 'mega'] }), DEFAULTS)
    expect(got?.options.presetIds).toEqual(['20dc', '40dc', '40hc', 'truck'])
    expect(got?.issues).toEqual([{ code: 'too_many_presets', saved: 5, limit: 4 }])
  })

  it('drops unknown types and falls back to the defaults when none is left', () => {
    const got = load_fleet_settings(job, saved({ presetIds: ['gone', 'lost'] }), DEFAULTS)
    expect(got?.options.presetIds).toEqual(DEFAULTS)
    expect(got?.issues).toEqual([{ code: 'unknown_presets', ids: ['gone', 'lost'] }])
  })

  it('opens a "GBP" record with the objective cost in euros, without rates, by units', () => {
    const got = load_fleet_settings(job, saved({ currency: 'GBP', objective: 'cost', rates: { '20dc': 500 } }), DEFAULTS)
    expect(got?.options).toMatchObject({ currency: 'EUR', rates: {}, objective: 'units' })
    expect(got?.issues).toEqual([{ code: 'unsupported_currency', currency: 'GBP' }, { code: 'cost_without_rates' }])
  })

  it.each([
    { name: 'a vehicle limit above ten', record: saved({ maxVehicles: 40 }), options: { maxVehicles: 10 }, issues: [{ code: 'max_vehicles_limit', saved: 40, limit: 10 }] },
    {
      name: 'a rate over the limit',
      record: saved({ rates: { '20dc': 2_000_000, '40hc': 10 } }),
      options: { rates: { '40hc': 10 } },
      issues: [{ code: 'rate_over_limit', key: '20dc', value: 2_000_000, limit: 1_000_000 }],
    },
    { name: 'a rate of a type not searched stays out, silently', record: saved({ rates: { truck: 5 } }), options: { rates: {} }, issues: [] },
  ])('repairs $name', ({ record, options, issues }) => {
    const got = load_fleet_settings(job, record, DEFAULTS)
    expect(got?.options).toMatchObject(options)
    expect(got?.issues).toEqual(issues)
  })

  it('reports a former shared rate only for a current body that has no rate of its own', () => {
    const own = project([row('a')], { equipment: body({ count: 2 }), containers: [body(), body({ length: 500 })] })
    expect(load_fleet_settings(own, saved({ rates: { custom: 70 } }), DEFAULTS)?.issues).toEqual([{ code: 'legacy_rate', key: 'custom', value: 70 }])
    const priced = saved({ rates: { custom: 70, [vehicle_rate_key(body())]: 80, [vehicle_rate_key(body({ length: 500 }))]: 90 } })
    expect(load_fleet_settings(own, priced, DEFAULTS)?.issues).toEqual([])
  })
})

describe('default_fleet_presets', () => {
  it.each([
    { name: 'sea bodies add the three containers', p: project([], { equipment: preset('45hc') }), want: ['45hc', '20dc', '40dc', '40hc'] },
    { name: 'a road body adds the three trailers', p: project([], { equipment: preset('rigid12') }), want: ['rigid12', 'truck', 'mega', 'curtain'] },
    { name: 'an own body counts as sea', p: project([]), want: ['20dc', '40dc', '40hc'] },
    {
      name: 'repeats are removed and four kept',
      p: project([], { equipment: preset('truck', 3), containers: [preset('truck'), preset('van'), preset('truck')] }),
      want: ['truck', 'van', 'mega', 'curtain'],
    },
  ])('$name', ({ p, want }) => expect(default_fleet_presets(p)).toEqual(want))
})

describe('fleet_summary', () => {
  it('groups equal bodies in order of first appearance', () => {
    const p = project([], { equipment: preset('40hc', 3), containers: [preset('40hc'), preset('20dc'), preset('40hc')] })
    expect(fleet_summary(p, (b) => b.name)).toBe('2 × 40′ High Cube + 1 × 20′ Dry Container')
  })

  it('keeps bodies apart that differ in gap', () => {
    const p = project([], { equipment: body({ count: 2 }), containers: [body(), body({ gap: 5 })] })
    expect(fleet_summary(p, (b) => b.name)).toBe('1 × Body + 1 × Body')
  })
})
