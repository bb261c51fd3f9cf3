import { describe, expect, it } from 'vitest'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import { find_preset } from '../../engine/core/catalogue'
import type { Equipment, FleetOptions } from '../../engine/core/model'
import { vehicle_rate_key, type FleetCandidate, type FleetSearchResult } from '../../engine/solvers/fleetOptions'
import { preselected } from '../../session/fleet/fleetSearchRun'
import { apply_block, badges, current_fleet_note, formatAmount, legacy_offer, rate_rows, rates_of, reason_lines, some_usable_rate, untried_line, type ApplyContext } from './fleetDialogModel'
import { FLEET } from './fleetTexts'
import { WAIT_FOR_SAVING } from '../../session/recovery/recoveryController'

const names = { name: (b: Equipment) => b.name, figures: (b: Equipment) => `${b.length} × ${b.width} × ${b.height} cm · ${b.payload} kg` }
const preset = (id: string): Equipment => ({ ...structuredClone(find_preset(id)!.equipment), count: 1 })
const options: FleetOptions = { presetIds: ['40hc'], maxVehicles: 3, objective: 'cost', rates: {}, currency: 'EUR', rateDate: '2026-12-15' }
const cand = (id: string, over: Partial<FleetCandidate> = {}) => ({ id, unplaced: 0, vehicleCount: 1, transportCost: 10, current: false, pareto: false, ...over }) as FleetCandidate
const resultOf = (candidates: FleetCandidate[]) => ({ candidates, options }) as FleetSearchResult

describe('rate_rows', () => {
  it('lists the selected types, then the other keys of the current vehicles with their numbers', () => {
    const own = body({ name: 'Box body' })
    const p = project([row('a')], { equipment: { ...own, count: 3 }, containers: [preset('40hc'), own, own] })
    expect(rate_rows(p, ['40hc', '20dc'], names)).toEqual([
      { key: '40hc', label: '40′ High Cube', vehicles: [1] },
      { key: '20dc', label: '20′ Dry Container', vehicles: [] },
      { key: vehicle_rate_key(own), label: 'Box body · 600 × 240 × 240 cm · 10000 kg · № 2, 3', vehicles: [2, 3] },
    ])
  })
})

describe('rates from the fields', () => {
  it.each<{ name: string; fields: Record<string, string>; rates: Record<string, number>; usable: boolean }>([
    { name: 'blank fields are unknown, not zero', fields: { a: '', b: ' ' }, rates: {}, usable: false },
    { name: 'zero is a usable rate', fields: { a: '0' }, rates: { a: 0 }, usable: true },
    { name: 'a decimal comma reads as a point', fields: { a: '12,5' }, rates: { a: 12.5 }, usable: true },
    { name: 'text is handed on for the check to refuse', fields: { a: 'x' }, rates: { a: NaN }, usable: false },
  ])('$name', ({ fields, rates, usable }) => {
    expect(rates_of(fields)).toEqual(rates)
    expect(some_usable_rate(fields)).toBe(usable)
  })
})

describe('formatAmount', () => {
  it.each([
    { name: 'euros in English', amount: 1200.5, currency: 'EUR', locale: 'en', want: '€1,200.50' },
    { name: 'dollars in German', amount: 12.34, currency: 'USD', locale: 'de', want: '12,34 $' },
    { name: 'a code the formatter refuses falls back to number and code', amount: 5, currency: 'G1P', locale: 'en', want: '5 G1P' },
  ])('$name', ({ amount, currency, locale, want }) => expect(formatAmount(amount, currency, locale).replace(/\u00a0/g, ' ')).toBe(want))
})

describe('the chosen and the best candidate', () => {
  it.each([
    { name: 'the first that places everything within the limit at a known cost', list: [cand('a', { unplaced: 1 }), cand('b', { transportCost: null }), cand('c')], want: 'c' },
    { name: 'over the limit does not qualify', list: [cand('a', { vehicleCount: 4 }), cand('b')], want: 'b' },
    { name: 'failing that, the first', list: [cand('a', { unplaced: 2 }), cand('b', { unplaced: 1 })], want: 'a' },
  ])('$name', ({ list, want }) => expect(preselected(resultOf(list))?.id).toBe(want))

  it.each([
    { name: 'the current fleet that is best', c: cand('current', { current: true }), best: true, want: ['current', 'best'] },
    { name: 'a front candidate that is not the best', c: cand('x', { pareto: true }), best: false, want: ['tradeOff'] },
    { name: 'a front candidate over the limit', c: cand('x', { pareto: true, vehicleCount: 4 }), best: false, want: [] },
  ])('badges: $name', ({ c, best, want }) => expect(badges(c, best ? c : undefined, options)).toEqual(want))
})

describe('reason_lines', () => {
  const tr = (text: string, params: Record<string, string | number> = {}) => text.replace(/\{p(\d)\}/g, (_, i: string) => String(params[`p${i}`]))
  it('writes count, type and reason, at most twelve, and says how many there were', () => {
    const errors = Array.from({ length: 14 }, (_, i) => ({ presetId: i === 0 ? 'current' : '40hc', count: i + 1, reason: 'No room' }))
    const got = reason_lines(errors, tr, (id) => (id === '40hc' ? '40′ High Cube' : id))
    expect(got.lines).toHaveLength(12)
    expect(got.lines.slice(0, 2)).toEqual(['1 × Текущий парк: No room', '2 × 40′ High Cube: No room'])
    expect(got.more).toBe('Показаны первые 12 причин из 14.')
  })

  it('adds no note for twelve or fewer', () => expect(reason_lines([], tr, String).more).toBeNull())
})

describe('legacy_offer', () => {
  const own = body({ preset: 'custom' })
  const p = project([row('a')], { equipment: own })
  const issues = [{ code: 'legacy_rate' as const, key: 'custom', value: 70 }]
  it.each([
    { name: 'a body row of the saved currency takes the former rate', currency: 'EUR', want: 70 },
    { name: 'another currency does not', currency: 'USD', want: null },
  ])('$name', ({ currency, want }) => expect(legacy_offer(vehicle_rate_key(own), p, issues, 'EUR', currency)).toBe(want))
})

// The search packs the current vehicles afresh, so its card can place fewer units than the plan the user
// has (one taken over from an improvement): the card says it was packed again and names the plan's count.
describe('the current fleet card', () => {
  const boxes = row('a', { quantity: 3 })
  const p = project([boxes])
  const current = cand('current', { current: true, placed: 1, unplaced: 2 })
  const plan = planOf(p, [at(boxes, 1, 0, 0, 0, 1), at(boxes, 2, 100, 0, 0, 2)], [{ cargoId: 'a', instance: 3, reason: 'x' }])
  const stale = { ...plan, fingerprint: 'older' }
  it.each([
    { name: 'another option says nothing', c: cand('40hc-1'), plan, want: null },
    { name: 'without a plan it says it was packed again', c: current, plan: undefined, want: { text: 'Груз упакован заново для сравнения.' } },
    { name: 'a stale plan is not named', c: current, plan: stale, want: { text: 'Груз упакован заново для сравнения.' } },
    {
      name: 'a current plan placing more is named with its own count',
      c: current,
      plan,
      want: { text: 'Груз упакован заново для сравнения. В вашем текущем плане размещено {p0} из {p1} мест.', params: { p0: 2, p1: 3 } },
    },
  ])('$name', ({ c, plan, want }) => expect(current_fleet_note(c, p, plan)).toEqual(want))
})

// "Apply selected fleet" off says why beside it; a search cut by its budget says what it left untried.
describe('why the chosen fleet cannot be applied', () => {
  const units: FleetOptions = { ...options, objective: 'units' }
  const searched = (over: Partial<FleetSearchResult> = {}) => ({ candidates: [], options: units, limited: false, ...over }) as unknown as FleetSearchResult
  const name = (id: string) => (id === '40dc' ? '40′ Dry Container' : id)
  const fits = cand('40dc-3', { vehicleCount: 3 })
  const short = cand('40dc-2', { vehicleCount: 2, unplaced: 7 })
  const bigCurrent = cand('current', { current: true, vehicleCount: 5 })
  const base: ApplyContext = { disabled: false, busy: false, result: searched(), chosen: fits, best: fits, lockedCurrent: false }
  const cut = searched({ limited: true, untried: [{ presetId: '40dc', count: 4 }, { presetId: '20dc', count: 7 }] })
  it.each([
    { name: 'a fleet that places everything can be applied', c: base, want: [] },
    { name: 'nothing is said while searching', c: { ...base, busy: true, chosen: short, best: undefined }, want: [] },
    { name: 'nothing is said before a result', c: { ...base, result: null, chosen: undefined, best: undefined }, want: [] },
    { name: 'editing not allowed now', c: { ...base, disabled: true }, want: [{ text: WAIT_FOR_SAVING }] },
    { name: 'no option places all cargo', c: { ...base, chosen: short, best: undefined }, want: [{ text: FLEET.noBestUnits }] },
    { name: 'no option places all cargo at a known cost', c: { ...base, result: searched({ options }), chosen: short, best: undefined }, want: [{ text: FLEET.noBestCost }] },
    {
      name: 'no option places all cargo and the limit cut the search',
      c: { ...base, result: cut, chosen: short, best: undefined },
      want: [{ text: FLEET.noBestUnits }, { text: FLEET.untried, params: { p0: '4 × 40′ Dry Container, 7 × 20dc' } }],
    },
    { name: 'only the current fleet over the limit places everything', c: { ...base, chosen: bigCurrent, best: undefined }, want: [{ text: FLEET.noBestUnits }] },
    { name: 'another option than the best leaves units over', c: { ...base, chosen: short }, want: [{ text: FLEET.unplacedPreview, params: { p0: 7 } }] },
    { name: 'the current fleet over the limit beside a best', c: { ...base, chosen: bigCurrent }, want: [{ text: FLEET.overLimit }] },
    { name: 'the current fleet whose plan is the accepted one', c: { ...base, chosen: cand('current', { current: true }), lockedCurrent: true }, want: [{ text: FLEET.lockedCurrent }] },
  ])('$name', ({ c, want }) => expect(apply_block(c, name)).toEqual(want))

  it.each([
    { name: 'a search that ran to its end says nothing', result: searched(), want: null },
    { name: 'a cut search names the fleets that could still beat its best', result: cut, want: { text: FLEET.untried, params: { p0: '4 × 40′ Dry Container, 7 × 20dc' } } },
    { name: 'a cut search that left only worse fleets says its best stands', result: searched({ limited: true, untried: [] }), want: { text: FLEET.untriedNone } },
  ])('$name', ({ result, want }) => expect(untried_line(result, name)).toEqual(want))
})
