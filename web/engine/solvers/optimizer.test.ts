import { describe, expect, it } from 'vitest'
import { at, planOf, project, row } from '../../tests/planner/fixtures'
import type { Plan, Project } from '../core/model'
import {
  admit_trial,
  choose_candidates,
  LESS_MASS_ON_TOP,
  LOWER_CENTER_OF_GRAVITY,
  MORE_USABLE_FLOOR,
  optimize_plan,
  plan_signature,
  seeded_random,
  shuffle_in_place,
  SIMPLER_STRAIGHT_DELIVERY,
  type OptimizationCandidate,
} from './optimizer'
import { plan_quality, type PlanQuality } from './planQuality'
import { solve_plan } from './solvePlan'

function mixedProject(): Project {
  return project([
    row('a', { length: 120, width: 80, height: 100, quantity: 4, weight: 200 }),
    row('b', { length: 60, width: 40, height: 50, quantity: 6, weight: 20 }),
    row('c', { length: 80, width: 60, height: 30, quantity: 5, weight: 60, floorOnly: true }),
  ])
}

describe('seeded generator and shuffle', () => {
  it('draws the fixed sequence from state 713', () => {
    const draw = seeded_random()
    const first = (713 * 1664525 + 1013904223) % 2 ** 32
    const second = (first * 1664525 + 1013904223) % 2 ** 32
    expect([draw(), draw()]).toEqual([first / 2 ** 32, second / 2 ** 32])
  })

  it('shuffles the same way on every call', () => {
    const a = shuffle_in_place([1, 2, 3, 4, 5, 6, 7], seeded_random())
    const b = shuffle_in_place([1, 2, 3, 4, 5, 6, 7], seeded_random())
    expect(a).toEqual(b)
    expect([...a].sort()).toEqual([1, 2, 3, 4, 5, 6, 7])
  })
})

describe('optimize_plan', () => {
  it('gives the same proposals for the same project and plan', () => {
    const p = mixedProject()
    const current = solve_plan(p)
    const run = () => optimize_plan(p, current, { now: () => 0 })
    const one = run()
    const two = run()
    expect(one.attempts).toBe(18)
    // A partial re-pack evens out the mass of this job.
    expect(one.candidates.length).toBeGreaterThan(0)
    expect(one.candidates.map((c) => [c.id, c.title, plan_signature(c.plan)])).toEqual(two.candidates.map((c) => [c.id, c.title, plan_signature(c.plan)]))
    expect(one.baseline).toEqual(plan_quality(p, current))
  })

  it('keeps the time budget measured from the start; a started attempt finishes', () => {
    const p = mixedProject()
    let t = 0
    const seen: number[] = []
    const reply = optimize_plan(p, solve_plan(p), {
      maxTimeMs: 100,
      now: () => t,
      progress: (n) => {
        seen.push(n)
        t += 30
      },
    })
    // Attempts start at 0, 30, 60 and 90 ms; at 120 ms the budget is spent.
    expect(reply.attempts).toBe(4)
    expect(seen).toEqual([1, 2, 3, 4])
    expect(reply.duration).toBe(120)
  })

  it('runs exactly one attempt when the baseline solve alone spends the budget', () => {
    const p = mixedProject()
    let t = 0
    const reply = optimize_plan(p, undefined, { maxTimeMs: 50, now: () => (t += 1000) })
    expect(reply.attempts).toBe(1)
  })

  it('clamps the attempt budget', () => {
    const p = mixedProject()
    const current = solve_plan(p)
    expect(optimize_plan(p, current, { maxAttempts: 0, now: () => 0 }).attempts).toBe(1)
    expect(optimize_plan(p, current, { maxAttempts: 99, maxTimeMs: 60_000, now: () => 0 }).attempts).toBe(40)
  })

  it('solves afresh when the current plan no longer verifies', () => {
    const p = mixedProject()
    const stale: Plan = { ...solve_plan(p), fingerprint: 'stale' }
    const reply = optimize_plan(p, stale, { maxAttempts: 1 })
    expect(reply.baseline).toEqual(plan_quality(p, solve_plan(p)))
    expect(reply.fingerprint).toBe(solve_plan(p).fingerprint)
  })
})

describe('admission of a trial', () => {
  // A 100 cm cube and two 50 × 100 × 50 halves; the body is too short for all of them on the floor.
  const big = row('big', { length: 100, width: 100, height: 100, weight: 100, quantity: 1 })
  const half = row('half', { length: 50, width: 100, height: 50, weight: 10, quantity: 2 })
  const base = (p: Project, plan: Plan) => ({ quality: plan_quality(p, plan), placedVolume: volumeOf(plan, p), signatures: new Set([plan_signature(plan)]) })
  function volumeOf(plan: Plan, p: Project) {
    return plan.placements.reduce((s, q) => {
      const r = p.cargo.find((c) => c.id === q.cargoId)!
      return s + (r.length * r.width * r.height) / 1e6
    }, 0)
  }
  const cases: { name: string; floorFirst?: boolean; baseline: 'big' | 'halvesFlat'; trial: 'big' | 'halvesFlat' | 'halvesStacked' | 'oneHalf' | 'broken'; admitted: boolean }[] = [
    { name: 'more units, less volume', baseline: 'big', trial: 'halvesFlat', admitted: true },
    { name: 'fewer units', baseline: 'halvesFlat', trial: 'big', admitted: false },
    { name: 'same units, less volume', baseline: 'big', trial: 'oneHalf', admitted: false },
    { name: 'not a valid plan', baseline: 'big', trial: 'broken', admitted: false },
    { name: 'the same positions again', baseline: 'halvesFlat', trial: 'halvesFlat', admitted: false },
    { name: 'higher centre with floor first', baseline: 'halvesFlat', trial: 'halvesStacked', admitted: false },
    { name: 'higher centre without floor first', floorFirst: false, baseline: 'halvesFlat', trial: 'halvesStacked', admitted: true },
  ]
  it.each(cases)('$name', ({ floorFirst, baseline, trial, admitted }) => {
    const p = project([big, half], { equipment: { ...project([]).equipment, length: 100, width: 100, height: 200, doorWidth: 100, doorHeight: 200 }, floorFirst })
    const plans = {
      big: planOf(p, [at(big, 1, 0, 0, 0, 1)], [{ cargoId: 'half', instance: 1, reason: 'x' }, { cargoId: 'half', instance: 2, reason: 'x' }]),
      halvesFlat: planOf(p, [at(half, 1, 0, 0, 0, 1), at(half, 2, 50, 0, 0, 2)], [{ cargoId: 'big', instance: 1, reason: 'x' }]),
      halvesStacked: planOf(p, [at(half, 1, 0, 0, 0, 1), at(half, 2, 0, 0, 50, 2)], [{ cargoId: 'big', instance: 1, reason: 'x' }]),
      oneHalf: planOf(p, [at(half, 1, 0, 0, 0, 1)], [{ cargoId: 'big', instance: 1, reason: 'x' }, { cargoId: 'half', instance: 2, reason: 'x' }]),
      broken: planOf(p, [at(half, 1, 0, 0, 0, 1), at(half, 2, 20, 0, 0, 2)], [{ cargoId: 'big', instance: 1, reason: 'x' }]),
    }
    for (const plan of Object.values(plans)) plan.floorFirst = floorFirst !== false
    const result = admit_trial(p, plans[trial], base(p, plans[baseline]))
    expect(result !== undefined).toBe(admitted)
  })
})

describe('choice of proposals', () => {
  const q0: PlanQuality = {
    placed: 10,
    unplaced: 0,
    unknownMass: 0,
    centerHeight: 50,
    stacked: 2,
    stackedMass: 100,
    balanceError: 0.1,
    largestFloorRectangle: 2,
    freeFloor: 3,
    loadingBlocked: 1,
    issues: [],
    assumptions: [],
  }
  const entry = (id: string, q: Partial<PlanQuality>): OptimizationCandidate => ({ id, title: '', plan: {} as Plan, quality: { ...q0, ...q } })
  const pick = (...trials: OptimizationCandidate[]) => choose_candidates([entry('current', {}), ...trials], q0).map((c) => [c.id, c.title])

  it('names the goal-0 improvement by what changed', () => {
    expect(pick(entry('trial-1', { centerHeight: 40 }))).toEqual([['trial-1', LOWER_CENTER_OF_GRAVITY]])
    expect(pick(entry('trial-1', { stackedMass: 80 }))).toEqual([['trial-1', LESS_MASS_ON_TOP]])
  })

  it('offers a trial once, under the first goal that picks it', () => {
    expect(pick(entry('trial-1', { centerHeight: 40, largestFloorRectangle: 3, loadingBlocked: 0 }))).toEqual([['trial-1', LOWER_CENTER_OF_GRAVITY]])
  })

  it('offers one trial per goal', () => {
    const got = pick(entry('trial-1', { centerHeight: 40 }), entry('trial-2', { largestFloorRectangle: 3 }), entry('trial-3', { loadingBlocked: 0 }))
    expect(got).toEqual([
      ['trial-1', LOWER_CENTER_OF_GRAVITY],
      ['trial-2', MORE_USABLE_FLOOR],
      ['trial-3', SIMPLER_STRAIGHT_DELIVERY],
    ])
  })

  it('offers nothing without a strict improvement', () => {
    expect(pick(entry('trial-1', {}), entry('trial-2', { centerHeight: 60 }))).toEqual([])
  })
})
