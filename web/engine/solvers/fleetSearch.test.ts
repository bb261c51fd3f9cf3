import { describe, expect, it } from 'vitest'
import { at, body, project, row } from '../../tests/planner/fixtures'
import { find_preset } from '../core/catalogue'
import type { FleetOptions, Plan, Project } from '../core/model'
import { vehicle_rate_key } from './fleetOptions'
import { select_fleet, type FleetSearchHooks } from './fleetSearch'
import * as T from './fleetTexts'
import { solve_plan } from './solvePlan'

const options = (overrides: Partial<FleetOptions> = {}): FleetOptions => ({
  presetIds: ['20dc', '40hc'],
  maxVehicles: 10,
  objective: 'units',
  rates: {},
  currency: 'EUR',
  rateDate: '2026-12-15',
  ...overrides,
})

/** The real solver, counted, with a clock that each run moves on by `msPerRun`. */
function counted(msPerRun = 0) {
  const solved: Project[] = []
  let clock = 0
  const hooks: FleetSearchHooks = {
    now: () => clock,
    solve: (p: Project): Plan => {
      solved.push(p)
      clock += msPerRun
      return solve_plan(p)
    },
  }
  return { solved, hooks }
}

const small = project([row('a', { quantity: 4 })])
// Too much for one body of the 20′ or the 40′ High Cube.
const big = project([row('a', { length: 120, width: 100, height: 100, quantity: 60, weight: 500 })])
const catalogueBody = (id: string) => structuredClone(find_preset(id)!.equipment)

describe('select_fleet', () => {
  it('reports every type as needing more vehicles when a unit is pinned in container 4 of at most 3, and solves only the current fleet', () => {
    const r = row('a')
    const pinned = project([r], { equipment: body({ count: 4 }), fixedPlacements: [at(r, 1, 0, 0, 0, 1, { container: 3 })] })
    const { solved, hooks } = counted()
    const result = select_fleet(pinned, options({ maxVehicles: 3 }), hooks)
    expect(result.errors).toEqual([
      { presetId: '20dc', count: 3, reason: T.FLEET_PINNED_NEED_MORE },
      { presetId: '40hc', count: 3, reason: T.FLEET_PINNED_NEED_MORE },
    ])
    expect(solved).toHaveLength(1)
    expect(result.candidates.map((c) => c.id)).toEqual(['current'])
    expect(result.limited).toBe(false)
  })

  it('tries a type whose first trial places everything at exactly one count', () => {
    const { solved, hooks } = counted()
    const result = select_fleet(small, options({ presetIds: ['40hc'] }), hooks)
    expect(solved.map((p) => p.equipment.count)).toEqual([1, 1])
    expect(result.candidates.map((c) => c.id)).toEqual(['current', '40hc-1'])
    expect(result.attempts).toBe(2)
  })

  it('starts a type at the count that volume and mass require', () => {
    const heavy = project([row('a', { quantity: 3, weight: 10000 })])
    const progress: { attempts: number; total: number }[] = []
    const { solved, hooks } = counted()
    const result = select_fleet(heavy, options({ presetIds: ['van'], maxVehicles: 10 }), { ...hooks, progress: (p) => progress.push(p) })
    // 30 t over 1 t of payload needs more than ten vans.
    expect(result.errors).toEqual([{ presetId: 'van', count: 10, reason: T.FLEET_CAPACITY_INSUFFICIENT }])
    expect(solved).toHaveLength(1)
    expect(progress).toEqual([{ attempts: 1, total: 1 }])
  })

  it('solves a trial identical to the current fleet once and returns the current candidate, which finishes the type', () => {
    const same = project([row('a', { quantity: 4 })], { equipment: catalogueBody('20dc') })
    const { solved, hooks } = counted()
    const result = select_fleet(same, options({ presetIds: ['20dc'] }), hooks)
    expect(solved).toHaveLength(1)
    expect(result.attempts).toBe(1)
    expect(result.candidates.map((c) => [c.id, c.current])).toEqual([['current', true]])
  })

  it.each([
    { name: 'the attempt budget', budget: { maxAttempts: 2 }, msPerRun: 0 },
    { name: 'the time budget', budget: { maxTimeMs: 9000 }, msPerRun: 5000 },
  ])('stops at $name, marks the search limited and returns what it found', ({ budget, msPerRun }) => {
    const { solved, hooks } = counted(msPerRun)
    const result = select_fleet(big, options({ presetIds: ['20dc', '40hc'] }), { ...hooks, ...budget })
    expect(result.limited).toBe(true)
    expect(solved).toHaveLength(2)
    expect(result.candidates.map((c) => c.id).sort()).toEqual(['20dc-3', 'current'])
  })

  // The job needs two 40′ High Cubes or four 20′ containers (three leave six boxes over); its own body holds 20.
  it.each([
    {
      name: 'in the order given, one vehicle more a turn, until each type takes everything',
      presetIds: ['20dc', '40hc'],
      trials: ['custom-1', '20dc-3', '40hc-2', '20dc-4'],
      untried: [],
    },
    {
      name: 'a budget cut before any fleet places everything names the next fleet of each open type, most promising first',
      presetIds: ['20dc', '40hc'],
      maxAttempts: 2,
      trials: ['custom-1', '20dc-3'],
      untried: [
        { presetId: '40hc', count: 2 },
        { presetId: '20dc', count: 4 },
      ],
    },
    {
      name: 'a cut that leaves open only fleets that cannot beat the best found names none',
      presetIds: ['40hc', '20dc'],
      maxAttempts: 3,
      trials: ['custom-1', '40hc-2', '20dc-3'],
      untried: [],
    },
  ])('tries its fleets $name', ({ presetIds, maxAttempts = 36, trials, untried }) => {
    const { solved, hooks } = counted()
    const result = select_fleet(big, options({ presetIds }), { ...hooks, maxAttempts })
    expect(solved.map((p) => `${p.equipment.preset}-${p.equipment.count}`)).toEqual(trials)
    expect(result.limited).toBe(maxAttempts < 36)
    expect(result.untried).toEqual(untried)
  })

  it('ranks a current fleet of unknown cost after every complete candidate of known cost', () => {
    const other = body({ length: 590 })
    const mixed = project([row('a', { quantity: 2 })], { equipment: body({ count: 2 }), containers: [body(), other] })
    const rates = { [vehicle_rate_key(body())]: 100, '20dc': 900, '40hc': 800 }
    const result = select_fleet(mixed, options({ objective: 'cost', rates }), counted().hooks)
    expect(result.candidates.map((c) => [c.id, c.transportCost])).toEqual([
      ['40hc-1', 800],
      ['20dc-1', 900],
      ['current', null],
    ])
    // 40hc-1 is cheaper but 20dc-1 fuller, and a fleet of unknown cost is dominated by none of known cost.
    expect(result.candidates.map((c) => c.pareto)).toEqual([true, true, true])
  })

  it('lists candidates over the vehicle limit after those within it', () => {
    const many = project([row('a', { quantity: 2 })], { equipment: body({ count: 3 }) })
    const result = select_fleet(many, options({ presetIds: ['40hc'], maxVehicles: 2 }), counted().hooks)
    expect(result.candidates.map((c) => [c.id, c.pareto])).toEqual([
      ['40hc-1', true],
      ['current', false],
    ])
  })

  it('records a trial that the solver fails and goes on', () => {
    let calls = 0
    const hooks: FleetSearchHooks = {
      solve: (p) => {
        calls++
        if (calls === 2) throw new Error('')
        return solve_plan(p)
      },
    }
    const result = select_fleet(small, options({ presetIds: ['20dc', '40hc'] }), hooks)
    expect(result.errors).toEqual([{ presetId: '20dc', count: 1, reason: T.FLEET_TRIAL_FAILED }])
    expect(result.candidates.map((c) => c.id)).toEqual(['current', '40hc-1', '20dc-2'])
  })

  it('refuses a plan that fails the independent check', () => {
    const bad: FleetSearchHooks = { solve: (p) => ({ ...solve_plan(p), fingerprint: 'other' }) }
    const result = select_fleet(small, options({ presetIds: ['40hc'] }), bad)
    expect(result.candidates).toEqual([])
    expect(result.errors.map((e) => [e.presetId, e.reason])).toEqual([
      ['current', T.FLEET_TRIAL_REJECTED],
      ...Array.from({ length: 10 }, () => ['40hc', T.FLEET_TRIAL_REJECTED]),
    ])
  })

  it('never changes the project and fingerprints it as given', () => {
    const before = structuredClone(small)
    const result = select_fleet(small, options(), counted().hooks)
    expect(small).toEqual(before)
    expect(result.candidates.every((c) => c.project !== small && c.project.id === small.id)).toBe(true)
    expect(result.duration).toBeGreaterThanOrEqual(0)
  })

  it.each([
    { name: 'a project without cargo', p: project([]), hooks: {}, want: T.FLEET_NO_CARGO },
    { name: 'an invalid project', p: project([row('a', { quantity: 0 })]), hooks: {}, want: 'Row a' },
    { name: 'an attempt budget of 37', p: small, hooks: { maxAttempts: 37 }, want: T.FLEET_INVALID_BUDGET },
    { name: 'a time budget of 0', p: small, hooks: { maxTimeMs: 0 }, want: T.FLEET_INVALID_BUDGET },
    { name: 'a time budget of 12,001 ms', p: small, hooks: { maxTimeMs: 12001 }, want: T.FLEET_INVALID_BUDGET },
  ])('refuses $name before any run', ({ p, hooks, want }) => {
    const { solved, hooks: counting } = counted()
    expect(() => select_fleet(p, options(), { ...counting, ...hooks })).toThrow(want)
    expect(solved).toHaveLength(0)
  })
})
