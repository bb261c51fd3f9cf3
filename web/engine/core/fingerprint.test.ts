import { describe, expect, it } from 'vitest'
import { canonical_json, fingerprint_matches, floor_rule_stale, plan_fingerprint, plan_is_current } from './fingerprint'
import { at, planOf, project, row } from '../../tests/planner/fixtures'
import { refresh_stored_plan } from './storedPlan'

describe('plan_fingerprint', () => {
  const base = project([row('a')])
  it('is cargo, equipment and strategy for a project without optional inputs', () => {
    expect(JSON.parse(plan_fingerprint(base))).toHaveLength(3)
  })
  it.each([
    { name: 'floorFirst true added', change: { floorFirst: true }, changes: true },
    { name: 'a planning note', change: { planningNotes: ['keep pallets low'] }, changes: true },
    { name: 'pins', change: { fixedPlacements: [at(row('a'), 1, 0, 0, 0, 1)] }, changes: true },
    { name: 'empty pins', change: { fixedPlacements: [] }, changes: false },
    { name: 'a new name', change: { name: 'Other' }, changes: false },
    { name: 'imperial display', change: { unitSystem: 'imperial' as const }, changes: false },
    { name: 'balanceCenter false', change: { balanceCenter: false }, changes: false },
    { name: 'document language', change: { documentLanguage: 'de' as const }, changes: false },
  ])('$name changes it: $changes', ({ change, changes }) => {
    expect(plan_fingerprint({ ...base, ...change }) !== plan_fingerprint(base)).toBe(changes)
  })
  it('keeps balanceCenter false once another member of its record is present', () => {
    expect(plan_fingerprint({ ...base, orderMode: 'list', balanceCenter: false })).not.toBe(plan_fingerprint({ ...base, orderMode: 'list' }))
  })
  it('sorts keys by code unit and drops undefined members', () => {
    expect(JSON.stringify(canonical_json({ b: 1, a: [{ d: undefined, c: 2 }], B: 0 }))).toBe('{"B":0,"a":[{"c":2}],"b":1}')
  })
})

describe('staleness', () => {
  const p = project([row('a')])
  const plan = planOf(p, [at(row('a'), 1, 0, 0, 0, 1)])
  it('matches a fingerprint written in another member order but is not current until refreshed', () => {
    const reordered = JSON.stringify(JSON.parse(plan.fingerprint), (_k, v) => (v && typeof v === 'object' && !Array.isArray(v) ? Object.fromEntries(Object.entries(v).reverse()) : v))
    const stored = { ...plan, fingerprint: reordered }
    expect(fingerprint_matches(p, reordered)).toBe(true)
    expect(plan_is_current(p, stored)).toBe(false)
    expect(plan_is_current(p, refresh_stored_plan(p, stored))).toBe(true)
  })
  it('refuses texts that are no fingerprint', () => {
    expect(fingerprint_matches(p, '{')).toBe(false)
    expect(fingerprint_matches(p, 42)).toBe(false)
  })
  it('stales a plan without floorFirst for a project that plans floor first', () => {
    const { floorFirst: _drop, ...bare } = plan
    expect(floor_rule_stale(p, bare)).toBe(true)
    expect(plan_is_current(p, bare)).toBe(false)
    expect(floor_rule_stale({ ...p, floorFirst: false }, bare)).toBe(false)
  })
  it('refuses to refresh a damaged plan', () => {
    expect(() => refresh_stored_plan(p, { ...plan, placements: [] })).toThrow('Сохранённая раскладка повреждена')
  })
})
