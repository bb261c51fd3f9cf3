import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import { at, body, project, row } from '../../tests/planner/fixtures'
import { plan_fingerprint } from '../core/fingerprint'
import { PlannerError, STRAIGHT_SEQUENCE_NOT_FOUND } from '../core/messages'
import type { Plan, Project } from '../core/model'
import { sample_project, unit_volume } from '../core/records'
import { verify_plan } from '../core/verify'
import { arbitraryProject } from '../../tests/planner/arbitraryProjects'
import { grid_capacity, homogeneous_grid } from './homogeneousGrid'
import { pack_variant } from './packVariant'
import { solve_plan, solve_variant } from './solvePlan'

const LIMIT_MESSAGE =
  'Автоматическое планирование более 500 единиц требует полной раскладки одинаковых коробок. Измените транспорт или ограничения либо постройте план вручную.'

const withoutDuration = (plan: Plan) => ({ ...plan, duration: 0 })

describe('solve_plan', () => {
  it('returns the grid plan for one row of 128 boxes and runs the general packer for 127', () => {
    // Without floor first the grid fills whole layers while the packer stacks from the closed end.
    const big = project([row('a', { length: 40, width: 30, height: 30, quantity: 128 })], { equipment: body({ length: 1200 }), floorFirst: false })
    const grid = homogeneous_grid(big)!
    expect(solve_plan(big).placements).toEqual(grid.placements)
    const small = project([row('a', { length: 40, width: 30, height: 30, quantity: 127 })], { equipment: body({ length: 1200 }), floorFirst: false })
    expect(solve_plan(small).placements).toEqual(pack_variant(small, 0).placements)
    expect(solve_plan(small).placements).not.toEqual(homogeneous_grid(small)!.placements)
  })

  it.each([
    { name: '600 boxes in the balanced strategy', p: project([row('a', { length: 20, width: 20, height: 20, quantity: 600 })], { strategy: 'balanced' }) },
    { name: 'two rows of more than 500 units', p: project([row('a', { length: 10, width: 10, height: 10, quantity: 300 }), row('b', { length: 10, width: 10, height: 10, quantity: 201 })]) },
  ])('fails with the limit message for $name', ({ p }) => {
    expect(() => solve_plan(p)).toThrow(PlannerError)
    expect(() => solve_plan(p)).toThrow(LIMIT_MESSAGE)
  })

  it('fails with every validation message, one per line', () => {
    const p = project([row('a', { name: ' ', quantity: 0 })], { strategy: 'fast' as never })
    expect(() => solve_plan(p)).toThrow('Укажите название каждого груза\n : количество от 1 до 2500\nНеизвестная стратегия')
  })

  it('runs no fallback when variant 0 places everything', () => {
    const p = project([row('a', { quantity: 6 }), row('b', { length: 60, quantity: 4 })])
    expect(solve_plan(p).placements).toEqual(pack_variant(p, 0).placements)
  })

  it('keeps the fallback result that places more units or, placing as many, more volume', () => {
    const p = sample_project(0)
    p.equipment = { ...p.equipment, length: 900, count: 1 }
    const counts = [0, 3, 1, 2].map((v) => pack_variant(p, v))
    expect(counts[0]!.unplaced.length).toBeGreaterThan(0)
    let best = counts[0]!
    const volume = (r: typeof best) => r.placements.reduce((s, q) => s + unit_volume(p.cargo.find((c) => c.id === q.cargoId)!), 0)
    for (const next of counts.slice(1)) {
      if (best.unplaced.length === 0) break
      if (next.placements.length > best.placements.length || (next.placements.length === best.placements.length && volume(next) > volume(best))) best = next
    }
    expect(solve_plan(p).placements).toEqual(best.placements)
  })

  it('does not centre the load when loading straight', () => {
    const p = project([row('a', { quantity: 2 })], { balanceCenter: true, loadingMode: 'straight' })
    expect(solve_plan(p).placements).toEqual(pack_variant(p, 0).placements)
    const centred = solve_plan({ ...p, loadingMode: 'geometry' })
    expect(centred.placements.map((q) => q.x)).not.toEqual(pack_variant(p, 0).placements.map((q) => q.x))
  })

  it.each([
    { floorFirst: undefined, want: true },
    { floorFirst: true, want: true },
    { floorFirst: false, want: false },
  ])('records floorFirst $want for a project with floorFirst $floorFirst', ({ floorFirst, want }) => {
    const p = project([row('a')], floorFirst === undefined ? {} : { floorFirst })
    const plan = solve_plan(p)
    expect(plan.floorFirst).toBe(want)
    expect(plan.fingerprint).toBe(plan_fingerprint(p))
    expect(plan.duration).toBeGreaterThanOrEqual(0)
  })

  it('gives the same plan twice, apart from the duration', () => {
    const p = sample_project(0)
    expect(withoutDuration(solve_plan(p))).toEqual(withoutDuration(solve_plan(p)))
  })

  it('passes a loading sequence failure on', () => {
    // A pinned unit outside the door band cannot be reached in straight loading.
    const a = row('a', { quantity: 2 })
    const p = project([a], { loadingMode: 'straight', equipment: body({ doorWidth: 100 }), fixedPlacements: [at(a, 1, 0, 0, 0, 1, { length: 100, width: 50 })] })
    expect(() => solve_plan(p)).toThrow(STRAIGHT_SEQUENCE_NOT_FOUND)
  })

  it('returns plans that verify and list every unit exactly once', () => {
    fc.assert(
      fc.property(arbitraryProject({ maxRows: 5, maxQuantity: 10, maxContainers: 10 }), (p) => {
        // Packing never builds a layout it cannot sequence (only a pinned one could, and none is generated here),
        // so every generated project gets a plan.
        const plan = solve_plan(p)
        expect(verify_plan(p, plan)).toBe(true)
        const ids = [...plan.placements.map((q) => q.unitId), ...plan.unplaced.map((u) => `${u.cargoId}:${u.instance}`)]
        expect(new Set(ids).size).toBe(ids.length)
        expect(ids.length).toBe(p.cargo.reduce((s, r) => s + r.quantity, 0))
      }),
      { numRuns: 80, seed: 2114 },
    )
  })
})

describe('solve_variant', () => {
  it('takes the grid above 500 units whatever the quantity threshold, else fails with the limit message', () => {
    const p = project([row('a', { length: 20, width: 20, height: 20, quantity: 700 })], { equipment: body({ length: 1200 }) })
    expect(solve_variant(p, 4).placements).toEqual(homogeneous_grid(p)!.placements)
    expect(() => solve_variant({ ...p, strategy: 'balanced' }, 4)).toThrow(LIMIT_MESSAGE)
  })

  it('packs with the given row order', () => {
    const p = project([row('a', { quantity: 2 }), row('b', { length: 50, quantity: 2 })])
    expect(solve_variant(p, 0, ['b', 'a']).placements).toEqual(pack_variant(p, 0, ['b', 'a']).placements)
  })
})

describe('homogeneous_grid', () => {
  const cube = (quantity: number, extra = {}) => row('a', { length: 100, width: 100, height: 100, quantity, ...extra })
  const twoBodies = (overrides: Partial<Project> = {}) => project([cube(6)], { equipment: body({ length: 200, width: 100, height: 200, count: 2 }), ...overrides })

  it('lays layer 0 into every container before layer 1 anywhere with floor first', () => {
    const plan = homogeneous_grid(twoBodies())!
    const byInstance = [...plan.placements].sort((a, b) => a.instance - b.instance)
    expect(byInstance.map((q) => [q.container, q.z])).toEqual([
      [0, 0],
      [0, 0],
      [1, 0],
      [1, 0],
      [0, 100],
      [0, 100],
    ])
  })

  it('fills container 0 to capacity first without floor first', () => {
    const plan = homogeneous_grid(twoBodies({ floorFirst: false }))!
    const byInstance = [...plan.placements].sort((a, b) => a.instance - b.instance)
    expect(byInstance.map((q) => q.container)).toEqual([0, 0, 0, 0, 1, 1])
    expect(verify_plan(twoBodies({ floorFirst: false }), plan)).toBe(true)
  })

  it.each([
    { name: 'a weight of 0 has no payload limit', extra: { weight: 0 }, payload: 5, nz: 10 },
    { name: 'an unknown weight has no payload limit', extra: { weight: null }, payload: 5, nz: 10 },
    { name: 'no load on top keeps one layer', extra: { weight: 10, maxTopLoad: 0 }, payload: 10000, nz: 1 },
    { name: 'a top load of 25 kg allows three layers of 10 kg', extra: { weight: 10, maxTopLoad: 25 }, payload: 10000, nz: 3 },
  ])('$name', ({ extra, payload, nz }) => {
    const p = project([row('a', { length: 10, width: 10, height: 10, quantity: 200, ...extra })], { equipment: body({ length: 100, width: 100, height: 100, payload }) })
    expect(grid_capacity(p, p.cargo[0]!, 0)?.nz).toBe(nz)
  })

  it('refuses projects the grid cannot represent', () => {
    const ok = project([cube(4)])
    expect(homogeneous_grid(ok)).toBeDefined()
    expect(homogeneous_grid({ ...ok, strategy: 'balanced' })).toBeUndefined()
    expect(homogeneous_grid({ ...ok, cargo: [cube(4, { shape: 'cylinder' })] })).toBeUndefined()
    expect(homogeneous_grid(ok, 3)).toBeUndefined()
    expect(homogeneous_grid(project([cube(40)]))).toBeUndefined()
  })
})
