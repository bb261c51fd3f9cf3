import { describe, expect, it } from 'vitest'
import { body, project, row } from '../../tests/planner/fixtures'
import { find_preset } from '../core/catalogue'
import type { FleetOptions } from '../core/model'
import { check_fleet_options, checkFleetSearchLimits, fleet_dominates, fleet_rank, fleet_transport_cost, FleetSearchLimits, vehicle_rate_key } from './fleetOptions'
import * as T from './fleetTexts'

const job = project([row('a')])
const options = (overrides: Record<string, unknown> = {}): FleetOptions =>
  ({ presetIds: ['20dc', '40hc'], maxVehicles: 10, objective: 'units', rates: {}, currency: 'EUR', rateDate: '2026-12-15', ...overrides }) as FleetOptions
const customKey = vehicle_rate_key(job.equipment)

describe('FleetSearchLimits', () => {
  it('is frozen with the search budget', () => {
    expect(Object.isFrozen(FleetSearchLimits)).toBe(true)
    expect(FleetSearchLimits).toEqual({ maxSelectedPresets: 4, maxVehicles: 10, maxAttempts: 36, maxTimeMs: 12000, maxCandidates: 12, maxUnitRateCents: 100000000 })
  })

  it.each([
    { name: 'a zero value', change: { maxAttempts: 0 } },
    { name: 'a fraction', change: { maxTimeMs: 0.5 } },
    { name: 'more than ten vehicles', change: { maxVehicles: 11 } },
    { name: 'more types than candidates allow', change: { maxSelectedPresets: 12 } },
    { name: 'a rate the stored record cannot hold', change: { maxUnitRateCents: 1_000_000_000_001 } },
  ])('refuses a table with $name', ({ change }) => {
    expect(() => checkFleetSearchLimits({ ...FleetSearchLimits, ...change })).toThrow(T.FLEET_CONFIGURATION_INVALID)
  })
})

describe('vehicle_rate_key', () => {
  it.each([
    { name: 'a catalogue body keeps its preset', b: find_preset('40hc')!.equipment, want: '40hc' },
    { name: 'an own body is keyed by its figures', b: body({ length: 1203.5, width: 235, height: 239 }), want: 'body:v1:1203.5x235x239/240x240/10000' },
    { name: 'figures round to three decimals', b: body({ length: 240.0004, width: 0.1254, doorWidth: 12.3456 }), want: 'body:v1:240x0.125x240/12.346x240/10000' },
    { name: 'a changed preset name is no catalogue body', b: body({ preset: 'gone' }), want: 'body:v1:600x240x240/240x240/10000' },
  ])('$name', ({ b, want }) => expect(vehicle_rate_key(b)).toBe(want))
})

describe('check_fleet_options', () => {
  it.each([
    { name: 'no types', change: { presetIds: [] }, want: T.FLEET_CHECK_PRESETS },
    { name: 'five types', change: { presetIds: ['20dc', '40dc', '40hc', 'truck', 'mega'] }, want: T.FLEET_CHECK_PRESETS },
    { name: 'a repeated type', change: { presetIds: ['20dc', '20dc'] }, want: T.FLEET_CHECK_PRESETS },
    { name: 'an unknown type', change: { presetIds: ['custom'] }, want: T.FLEET_CHECK_PRESETS },
    { name: 'the first failing rule wins', change: { presetIds: [], maxVehicles: 0, currency: 'GBP' }, want: T.FLEET_CHECK_PRESETS },
    { name: 'eleven vehicles', change: { maxVehicles: 11 }, want: T.FLEET_CHECK_MAX_VEHICLES },
    { name: 'a fractional limit', change: { maxVehicles: 2.5 }, want: T.FLEET_CHECK_MAX_VEHICLES },
    { name: 'an unknown objective', change: { objective: 'speed' }, want: T.FLEET_CHECK_OBJECTIVE },
    { name: 'a saved but unsupported currency', change: { currency: 'GBP' }, want: T.FLEET_CHECK_OBJECTIVE },
    { name: 'the 30th of February', change: { rateDate: '2026-02-30' }, want: T.FLEET_CHECK_OBJECTIVE },
    { name: 'rates as a list', change: { rates: [] }, want: T.FLEET_CHECK_RATES },
    { name: 'no rates', change: { rates: undefined }, want: T.FLEET_CHECK_RATES },
    { name: 'a rate of 12.345', change: { rates: { '20dc': 12.345 } }, want: T.FLEET_CHECK_RATES },
    { name: 'a rate of 1,000,000.01', change: { rates: { '20dc': 1_000_000.01 } }, want: T.FLEET_CHECK_RATES },
    { name: 'a negative rate', change: { rates: { '20dc': -1 } }, want: T.FLEET_CHECK_RATES },
    { name: 'a rate of a type not searched', change: { rates: { truck: 1 } }, want: T.FLEET_CHECK_RATES },
    { name: 'a "__proto__" rate', change: { rates: JSON.parse('{"__proto__": 5}') }, want: T.FLEET_CHECK_RATES },
    { name: 'cost without a rate', change: { objective: 'cost' }, want: T.FLEET_NEED_RATE },
  ])('refuses $name', ({ change, want }) => expect(() => check_fleet_options(job, options(change))).toThrow(want))

  it('keeps rates of the searched types and current bodies, rounded to cents', () => {
    const got = check_fleet_options(job, options({ objective: 'cost', rates: { '20dc': 12.34, [customKey]: 1_000_000, '40hc': 0.1 + 0.2 } }))
    expect(got.rates).toEqual({ '20dc': 12.34, [customKey]: 1_000_000, '40hc': 0.3 })
  })
})

describe('fleet_transport_cost', () => {
  const two = project([row('a')], { equipment: body({ count: 2 }), containers: [body(), body({ length: 590 })] })
  it.each([
    { name: 'the sum in whole cents', rates: { [customKey]: 0.1, [vehicle_rate_key(body({ length: 590 }))]: 0.2 }, want: 0.3 },
    { name: 'unknown when one body has no rate', rates: { [customKey]: 10 }, want: null },
    { name: 'a zero rate is a known cost', rates: { [customKey]: 0, [vehicle_rate_key(body({ length: 590 }))]: 0 }, want: 0 },
  ])('$name', ({ rates, want }) => expect(fleet_transport_cost(two, rates)).toBe(want))
})

const cand = (id: string, over: Partial<{ unplaced: number; vehicleCount: number; transportCost: number | null; fill: number; current: boolean }> = {}) => ({
  id,
  unplaced: 0,
  vehicleCount: 2,
  transportCost: 100,
  fill: 50,
  current: false,
  ...over,
})

describe('fleet_rank', () => {
  it.each([
    { name: 'complete before incomplete', a: cand('b', { vehicleCount: 5 }), b: cand('a', { unplaced: 1, vehicleCount: 1 }), objective: 'units' as const },
    { name: 'fewer unplaced', a: cand('b', { unplaced: 1 }), b: cand('a', { unplaced: 2 }), objective: 'units' as const },
    { name: 'cost: a known cost before fewer vehicles', a: cand('b', { vehicleCount: 3 }), b: cand('a', { vehicleCount: 1, transportCost: null }), objective: 'cost' as const },
    { name: 'cost: the lower cost before fewer vehicles', a: cand('b', { vehicleCount: 3, transportCost: 90 }), b: cand('a', { vehicleCount: 1 }), objective: 'cost' as const },
    { name: 'units: fewer vehicles before a lower cost', a: cand('b', { vehicleCount: 1 }), b: cand('a', { transportCost: 1 }), objective: 'units' as const },
    { name: 'units: then the lower cost', a: cand('b', { transportCost: 1 }), b: cand('a', { fill: 90 }), objective: 'units' as const },
    { name: 'higher fill', a: cand('b', { fill: 60 }), b: cand('a'), objective: 'units' as const },
    { name: 'all equal: the current fleet first', a: cand('current', { current: true }), b: cand('a'), objective: 'cost' as const },
    { name: 'all equal: then by id in code units', a: cand('Z-1'), b: cand('a-1'), objective: 'units' as const },
  ])('$name', ({ a, b, objective }) => {
    expect(fleet_rank(a, b, objective)).toBeLessThan(0)
    expect(fleet_rank(b, a, objective)).toBeGreaterThan(0)
  })
})

describe('fleet_dominates', () => {
  it.each([
    { name: 'cheaper with as many vehicles', a: cand('a', { transportCost: 90 }), b: cand('b'), want: true },
    { name: 'fewer vehicles at the same cost', a: cand('a', { vehicleCount: 1 }), b: cand('b'), want: true },
    { name: 'equal in everything', a: cand('a'), b: cand('b'), want: false },
    { name: 'cheaper but more vehicles', a: cand('a', { transportCost: 10, vehicleCount: 3 }), b: cand('b'), want: false },
    { name: 'fewer vehicles but dearer', a: cand('a', { vehicleCount: 1, transportCost: 200 }), b: cand('b'), want: false },
    { name: 'fill lower beyond the tolerance', a: cand('a', { transportCost: 90, fill: 49.9 }), b: cand('b'), want: false },
    { name: 'fill within the tolerance counts as equal', a: cand('a', { transportCost: 90, fill: 50 - 0.00000001 }), b: cand('b'), want: true },
    { name: 'either with unplaced units', a: cand('a', { vehicleCount: 1 }), b: cand('b', { unplaced: 1 }), want: false },
    { name: 'both costs unknown, fewer vehicles', a: cand('a', { vehicleCount: 1, transportCost: null }), b: cand('b', { transportCost: null }), want: true },
    { name: 'one cost unknown', a: cand('a', { vehicleCount: 1 }), b: cand('b', { transportCost: null }), want: false },
  ])('$name: $want', ({ a, b, want }) => expect(fleet_dominates(a, b)).toBe(want))
})
