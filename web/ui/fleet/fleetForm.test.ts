import { describe, expect, it } from 'vitest'
import type { FleetOptions } from '../../engine/core/model'
import { find_preset } from '../../engine/core/catalogue'
import { check_fleet_options, FleetSearchLimits } from '../../engine/solvers/fleetOptions'
import { project, row } from '../../tests/planner/fixtures'
import { form_ready, initial_form, local_day, search_options, toggled_presets, valid_limit, with_presets, with_rate, type FleetForm } from './fleetForm'

const form = (over: Partial<FleetForm> = {}): FleetForm => ({ presetIds: ['40hc'], maxVehicles: '3', objective: 'units', currency: 'EUR', rateDate: '2026-12-15', rates: {}, ...over })

describe('the fleet form', () => {
  it('starts from the defaults rated today without a saved comparison, else from the saved one', () => {
    const today = new Date(2026, 2, 5, 23, 30)
    const fresh = initial_form(project([row('a')]), today)
    expect(fresh.form).toMatchObject({ maxVehicles: String(FleetSearchLimits.maxVehicles), objective: 'units', currency: 'EUR', rateDate: '2026-03-05', rates: {} })
    const saved: FleetOptions = { presetIds: ['40hc'], maxVehicles: 2, objective: 'cost', rates: { '40hc': 1200 }, currency: 'USD', rateDate: '2026-01-02' }
    expect(initial_form(project([row('a')], { fleetComparison: saved }), today).form).toEqual({ presetIds: ['40hc'], maxVehicles: '2', objective: 'cost', currency: 'USD', rateDate: '2026-01-02', rates: { '40hc': '1200' } })
    expect(local_day(new Date(2026, 11, 31))).toBe('2026-12-31')
  })

  it.each([
    { text: '1', want: true },
    { text: String(FleetSearchLimits.maxVehicles), want: true },
    { text: String(FleetSearchLimits.maxVehicles + 1), want: false },
    { text: '0', want: false },
    { text: '2.5', want: false },
    { text: '', want: false },
  ])('a limit of "$text" is valid: $want', ({ text, want }) => expect(valid_limit(text)).toBe(want))

  it.each([
    { name: 'a complete form', f: form(), want: true },
    { name: 'no type', f: form({ presetIds: [] }), want: false },
    { name: 'no rate date', f: form({ rateDate: '' }), want: false },
    { name: 'cost without a usable rate', f: form({ objective: 'cost', rates: { '40hc': '' } }), want: false },
    { name: 'cost with a rate of zero', f: form({ objective: 'cost', rates: { '40hc': '0' } }), want: true },
  ])('ready to search: $name', ({ f, want }) => expect(form_ready(f)).toBe(want))

  it('toggles a type off, on, and not past the number the search compares', () => {
    expect(toggled_presets(['40hc', '20dc'], '40hc')).toEqual(['20dc'])
    expect(toggled_presets(['40hc'], '20dc')).toEqual(['40hc', '20dc'])
    const full = Array.from({ length: FleetSearchLimits.maxSelectedPresets }, (_, i) => `p${i}`)
    expect(toggled_presets(full, 'extra')).toBeNull()
    expect(toggled_presets(full, 'p0')).toHaveLength(full.length - 1)
  })

  const truckJob = project([row('a')], { equipment: { ...find_preset('truck')!.equipment, count: 1 } })
  const containerJob = project([row('a')], { equipment: { ...find_preset('40dc')!.equipment, count: 1 } })
  it.each([
    {
      name: 'the rate of a type cleared goes with it, and cost falls back to fewer units',
      job: truckJob,
      before: form({ presetIds: ['40dc', '20dc'], objective: 'cost', rates: { '40dc': '100', '20dc': '' } }),
      steps: [['40dc'], ['20dc', '40hc']],
      want: { presetIds: ['20dc', '40hc'], objective: 'units', rates: {} },
    },
    {
      name: 'a rate the current vehicles still use stays, and so does cost',
      job: containerJob,
      before: form({ presetIds: ['40dc'], objective: 'cost', rates: { '40dc': '100' } }),
      steps: [['40hc']],
      want: { presetIds: ['40hc'], objective: 'cost', rates: { '40dc': '100' } },
    },
    {
      name: 'the rates of the types kept stay as typed',
      job: truckJob,
      before: form({ presetIds: ['40dc', '20dc'], objective: 'cost', rates: { '40dc': '100', '20dc': '80.5', truck: '' } }),
      steps: [['20dc'], ['20dc', 'mega']],
      want: { presetIds: ['20dc', 'mega'], objective: 'cost', rates: { '20dc': '80.5', truck: '' } },
    },
  ])('a new choice of types: $name; the search accepts the options', ({ job, before, steps, want }) => {
    let f = before
    for (const presetIds of steps) f = { ...f, ...with_presets(f, presetIds, job) }
    expect({ presetIds: f.presetIds, objective: f.objective, rates: f.rates }).toEqual(want)
    expect(form_ready(f)).toBe(true)
    expect(() => check_fleet_options(job, search_options(f))).not.toThrow()
  })

  it('falls back to fewer units when the last usable rate is cleared, and keeps a rate key as its own', () => {
    expect(with_rate(form({ objective: 'cost', rates: { '40hc': '10' } }), '40hc', '')).toEqual({ rates: { '40hc': '' }, objective: 'units' })
    expect(with_rate(form({ objective: 'cost', rates: { '40hc': '10' } }), '20dc', '5')).toEqual({ rates: { '40hc': '10', '20dc': '5' } })
    const odd = with_rate(form(), '__proto__', '7').rates!
    expect(Object.keys(odd)).toEqual(['__proto__'])
    expect(Object.getPrototypeOf(odd)).toBe(Object.prototype)
  })
})
