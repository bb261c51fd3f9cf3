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
  const canonical = (p: typeof base) => JSON.stringify(canonical_json([p.cargo, p.equipment, p.strategy]))
  it.each([
    { name: 'a member changed in place', change: (p: typeof base) => void (p.cargo[0]!.quantity = 4) },
    { name: 'a member added in place', change: (p: typeof base) => void (p.cargo[0]!.unloadOrder = 2) },
    { name: 'a row pushed onto the same list', change: (p: typeof base) => void p.cargo.push(row('c')) },
    { name: 'a row replaced in the same list', change: (p: typeof base) => void (p.cargo[1] = row('d', { note: 'new' })) },
    { name: 'a nested value changed in place', change: (p: typeof base) => void (p.cargo[1]!.massCenter!.x = 9) },
  ])('is the canonical text again after $name', ({ change }) => {
    const changed = project([row('a', { note: 'n'.repeat(20_000) }), row('b', { massCenter: { x: 1, y: 1, z: 1 } })])
    expect(plan_fingerprint(changed)).toBe(canonical(changed))
    change(changed)
    expect(plan_fingerprint(changed)).toBe(canonical(changed))
  })
  it('is the very same text for a new project record around the same rows', () => {
    const first = project([row('a', { note: 'n'.repeat(20_000) })])
    expect(Object.is(plan_fingerprint({ ...first, name: 'Renamed' }), plan_fingerprint(first))).toBe(true)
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
