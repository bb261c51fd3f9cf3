import { describe, expect, it } from 'vitest'
import type { FleetOptions } from '../../engine/core/model'
import { FleetSearchLimits } from '../../engine/solvers/fleetOptions'
import { project, row } from '../../tests/planner/fixtures'
import { form_ready, initial_form, local_day, toggled_presets, valid_limit, with_rate, type FleetForm } from './fleetForm'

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

  it('falls back to fewer units when the last usable rate is cleared, and keeps a rate key as its own', () => {
    expect(with_rate(form({ objective: 'cost', rates: { '40hc': '10' } }), '40hc', '')).toEqual({ rates: { '40hc': '' }, objective: 'units' })
    expect(with_rate(form({ objective: 'cost', rates: { '40hc': '10' } }), '20dc', '5')).toEqual({ rates: { '40hc': '10', '20dc': '5' } })
    const odd = with_rate(form(), '__proto__', '7').rates!
    expect(Object.keys(odd)).toEqual(['__proto__'])
    expect(Object.getPrototypeOf(odd)).toBe(Object.prototype)
  })
})
