import { describe, expect, it } from 'vitest'
import { PLAN_NOT_CURRENT } from '../core/analysisTexts'
import type { AxleModel } from '../core/axleModel'
import type { AxleReport, AxleRow } from '../core/axleLoads'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import type { Plan, Project } from '../core/model'
import {
  balance_axles,
  COMPLETE_AXLE_MODEL,
  MORE_EVEN_AXLE_LOADS,
  NO_SAFE_AXLE_IMPROVEMENT,
  no_row_worse,
  support_clusters,
} from './axleBalance'
import { rowsById } from '../core/geometry'
import { solve_plan } from './solvePlan'

// A rigid body on supports at 100 and 500 cm carrying 1000 kg of tare at 300 cm and one 1000 kg crate at the
// front wall: front 1625 kg, rear 375 kg against 2000 kg limits each. Sliding the crate by 250 cm puts its
// centre over the tare's and splits the load 1000/1000, the allowed share.
const axles: AxleModel = {
  kind: 'rigid',
  frontSupportX: 100,
  rearSupportX: 500,
  tareWeight: 1000,
  tareCenterX: 300,
  frontLimit: 2000,
  rearLimit: 2000,
  grossLimit: null,
}
const crate = row('crate', { length: 100, width: 100, height: 100, weight: 1000 })

function fixture(overrides: Partial<Project> = {}): { p: Project; plan: Plan } {
  const p = project([crate], { equipment: body({ axles }), ...overrides })
  return { p, plan: planOf(p, [at(crate, 1, 0, 0, 0, 1)]) }
}

describe('balance_axles', () => {
  it('finds the proportional shift first and keeps it as the best', () => {
    const { p, plan } = fixture()
    const reply = balance_axles(p, plan, { now: () => 0 })
    expect(reply.reason).toBeNull()
    expect(reply.candidates).toHaveLength(1)
    const [candidate] = reply.candidates
    expect(candidate!.title).toBe(MORE_EVEN_AXLE_LOADS)
    expect(candidate!.plan.placements[0]!.x).toBe(250)
    const loads = candidate!.axles[0]!.rows.filter((r) => r.key === 'front' || r.key === 'rear').map((r) => r.loadKg)
    expect(loads.map((l) => Math.round(l!))).toEqual([1000, 1000])
    expect(plan.placements[0]!.x).toBe(0)
  })

  it('gives the same proposal on every run', () => {
    const { p, plan } = fixture()
    const a = balance_axles(p, plan, { now: () => 0 })
    const b = balance_axles(p, plan, { now: () => 0 })
    expect(a.attempts).toBe(b.attempts)
    expect(a.candidates).toEqual(b.candidates)
  })

  it('refuses a stale plan with no attempt and no progress', () => {
    const { p, plan } = fixture()
    const progress: number[] = []
    const reply = balance_axles(p, { ...plan, fingerprint: 'old' }, { progress: (n) => progress.push(n) })
    expect(reply).toMatchObject({ reason: PLAN_NOT_CURRENT, attempts: 0, duration: 0, candidates: [] })
    expect(progress).toEqual([])
  })

  it('asks for the axle model when none is configured', () => {
    const p = project([crate])
    const reply = balance_axles(p, planOf(p, [at(crate, 1, 0, 0, 0, 1)]))
    expect(reply).toMatchObject({ reason: COMPLETE_AXLE_MODEL, attempts: 0 })
  })

  it('never moves a pinned cluster', () => {
    const { p } = fixture()
    const pinned = { ...p, fixedPlacements: [at(crate, 1, 0, 0, 0, 1)] }
    const reply = balance_axles(pinned, planOf(pinned, [at(crate, 1, 0, 0, 0, 1)]))
    expect(reply).toMatchObject({ reason: NO_SAFE_AXLE_IMPROVEMENT, attempts: 0, candidates: [] })
  })

  it('with one try reports progress for it and once at the end', () => {
    const { p, plan } = fixture()
    const progress: number[] = []
    const reply = balance_axles(p, plan, { maxAttempts: 1, progress: (n) => progress.push(n) })
    expect(reply.attempts).toBe(1)
    expect(progress).toEqual([1, 1])
  })

  it('starts no try once the time budget is spent, and finishes the one under way', () => {
    const { p, plan } = fixture()
    expect(balance_axles(p, plan, { now: () => 0 }).attempts).toBeGreaterThan(20)
    let t = 0
    // The clock jumps past the budget while the 20th try runs.
    const reply = balance_axles(p, plan, { maxTimeMs: 50, now: () => t, progress: (n) => void (n === 20 && (t = 1000)) })
    expect(reply.attempts).toBe(20)
    expect(reply.duration).toBe(1000)
  })

  it('does not swap clusters of different length', () => {
    const short = row('short', { length: 50, width: 100, height: 100, weight: 500 })
    const p = project([crate, short], { equipment: body({ axles, length: 150 }) })
    // The body is full: the only moves are swaps, and the two units differ in length.
    const plan = planOf(p, [at(crate, 1, 0, 0, 0, 1), at(short, 1, 100, 0, 0, 2)])
    const reply = balance_axles(p, plan, { now: () => 0 })
    expect(reply.reason).toBe(NO_SAFE_AXLE_IMPROVEMENT)
  })
})

describe('balancing a solved plan', () => {
  // The solver packs from the closed end, so the front axle of this trailer is overloaded.
  const trailer: AxleModel = { kind: 'trailer', frontSupportX: 120, rearSupportX: 480, tareWeight: 2200, tareCenterX: 300, frontLimit: 1800, rearLimit: 2400, grossLimit: 6000 }
  const cargo = () => [row('a', { length: 120, width: 80, height: 100, quantity: 4, weight: 200 }), row('b', { length: 60, width: 40, height: 50, quantity: 6, weight: 20 })]
  it.each([
    { door: 235, improved: true },
    // Units beside the door band admit no straight-through sequence, so nothing may move.
    { door: 230, improved: false },
  ])('door $door cm in a 235 cm body', ({ door, improved }) => {
    const p = project(cargo(), { equipment: body({ axles: trailer, width: 235, doorWidth: door }) })
    const plan = solve_plan(p)
    const reply = balance_axles(p, plan, { now: () => 0 })
    expect(reply.candidates.length === 1).toBe(improved)
    if (!improved) return
    const rows = reply.candidates[0]!.axles[0]!.rows
    for (const r of rows) if (r.loadKg !== null && r.limitKg !== null) expect(r.loadKg).toBeLessThanOrEqual(r.limitKg)
    expect(rows.every((r) => r.loadKg === null || r.loadKg >= 0)).toBe(true)
    expect(reply.candidates[0]!.plan.placements.map((q) => [q.unitId, q.y, q.z])).toEqual(plan.placements.map((q) => [q.unitId, q.y, q.z]))
  })
})

describe('support clusters', () => {
  it('joins units that rest on each other and orders clusters by their first unit', () => {
    const base = row('b', { length: 100, width: 100, height: 50, quantity: 2 })
    const top = row('a', { length: 100, width: 100, height: 50 })
    const p = project([base, top])
    const placements = [at(base, 1, 0, 0, 0, 1), at(base, 2, 200, 0, 0, 2), at(top, 1, 200, 0, 50, 3)]
    const clusters = support_clusters(placements, rowsById(p.cargo), 0).map((c) => c.map((u) => u.unitId))
    expect(clusters).toEqual([['b:1'], ['b:2', 'a:1']])
  })
})

describe('rows never made worse', () => {
  const report = (front: number, rear: number, limit: number | null = 2000): AxleReport[] => {
    const r = (key: 'front' | 'rear', loadKg: number): AxleRow => ({ key, label: key, loadKg, limitKg: limit, reserveKg: null, status: 'ok' })
    return [{ container: 0, kind: 'rigid', status: 'calculated', reason: null, cargoMass: 0, grossMass: front + rear, rows: [r('front', front), r('rear', rear)], warnings: [] }]
  }
  it.each([
    { name: 'new uplift', baseline: report(1000, 1000), next: report(2100, -100), kept: false },
    { name: 'deeper uplift', baseline: report(2100, -100), next: report(2200, -200), kept: false },
    { name: 'uplift reduced', baseline: report(2100, -100, null), next: report(2050, -50, null), kept: true },
    { name: 'newly over the limit', baseline: report(1900, 100), next: report(2001, 0), kept: false },
    { name: 'over the limit, not worse', baseline: report(2500, 500), next: report(2400, 600), kept: true },
    { name: 'over the limit, worse', baseline: report(2500, 500), next: report(2600, 400), kept: false },
  ])('$name', ({ baseline, next, kept }) => {
    expect(no_row_worse(baseline, next)).toBe(kept)
  })
})
