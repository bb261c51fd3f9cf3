import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import { rowsById } from './geometry'
import type { CargoRow, Placement, Plan, Project } from './model'
import { move_placement } from './move'
import { ContainerLayout } from './layout'
import { door_lane_clear, fitFailures, fits_at, large_layout_unit_clashes, verify_large_layout, verify_plan, within_bounds } from './verify'
import { plan_fingerprint } from './fingerprint'

/** A two-row fixture: a column of two boxes at the closed end and one box beside it. */
function fixture(overrides: Partial<Project> = {}, rowOverrides: Partial<CargoRow> = {}) {
  const a = row('a', { quantity: 3, ...rowOverrides })
  const p = project([a], overrides)
  const placements = [at(a, 1, 0, 0, 0, 1), at(a, 2, 0, 0, 40, 2), at(a, 3, 100, 0, 0, 3)]
  return { a, p, plan: planOf(p, placements) }
}

const mutate = (plan: Plan, i: number, change: Partial<Placement>): Plan => ({
  ...plan,
  placements: plan.placements.map((q, j) => (j === i ? { ...q, ...change } : q)),
})

describe('verify_plan', () => {
  it('accepts the fixture', () => {
    const { p, plan } = fixture()
    expect(verify_plan(p, plan)).toBe(true)
  })

  it('answers a plan checked before only for the project it was checked against', () => {
    const { p, plan } = fixture()
    const light = { ...p, equipment: body({ payload: 29.998 }) }
    const lightPlan = { ...plan, fingerprint: plan_fingerprint(light) }
    expect(verify_plan(light, lightPlan)).toBe(false)
    expect(verify_plan(p, plan)).toBe(true)
    expect(verify_plan(light, plan)).toBe(false)
    expect(verify_plan(p, plan)).toBe(true)
  })

  it.each([
    { name: 'a unit left out', change: (plan: Plan) => ({ ...plan, placements: plan.placements.slice(0, 2) }) },
    { name: 'a placed unit also unplaced', change: (plan: Plan) => ({ ...plan, unplaced: [{ cargoId: 'a', instance: 3, reason: 'x' }] }) },
    { name: 'a repeated unit id', change: (plan: Plan) => mutate(plan, 2, { unitId: 'a:1', instance: 1 }) },
    { name: 'a unit id not made of row and instance', change: (plan: Plan) => mutate(plan, 2, { unitId: 'a-3' }) },
    { name: 'an unknown row', change: (plan: Plan) => mutate(plan, 2, { cargoId: 'zz', unitId: 'zz:3' }) },
    { name: 'a container out of range', change: (plan: Plan) => mutate(plan, 2, { container: 1, step: 1 }) },
    { name: 'a forbidden turn', change: (plan: Plan) => mutate(plan, 2, { length: 40, height: 100 }) },
    { name: 'a step gap', change: (plan: Plan) => mutate(plan, 2, { step: 4 }) },
    { name: 'an upper unit loaded before its supporter', change: (plan: Plan) => mutate(mutate(plan, 0, { step: 2 }), 1, { step: 1 }) },
    { name: 'a floating unit', change: (plan: Plan) => mutate(plan, 2, { z: 1 }) },
    { name: 'an overlap', change: (plan: Plan) => mutate(plan, 2, { x: 99 }) },
    { name: 'a unit 0.002 outside the body', change: (plan: Plan) => mutate(plan, 2, { x: 500.002 }) },
    { name: 'a stale fingerprint', change: (plan: Plan) => ({ ...plan, fingerprint: '[]' }) },
    { name: 'a non-finite coordinate', change: (plan: Plan) => mutate(plan, 2, { y: Number.NaN }) },
  ])('refuses $name', ({ change }) => {
    const { p, plan } = fixture()
    expect(verify_plan(p, change(plan))).toBe(false)
  })

  it('passes a unit 0.0005 outside the body', () => {
    const { p, plan } = fixture()
    expect(verify_plan(p, mutate(plan, 2, { x: 500.0005 }))).toBe(true)
  })

  it('refuses a box 1 cm wider than the door even when it fits the body', () => {
    const { p, plan } = fixture({ equipment: body({ doorWidth: 49 }) })
    expect(verify_plan(p, plan)).toBe(false)
  })

  it('refuses a payload exceeded by 0.002 kg and accepts it exceeded by 0.0005', () => {
    expect(verify_plan(fixture({ equipment: body({ payload: 29.998 }) }).p, fixture({ equipment: body({ payload: 29.998 }) }).plan)).toBe(false)
    const ok = fixture({ equipment: body({ payload: 29.9995 }) })
    expect(verify_plan(ok.p, ok.plan)).toBe(true)
  })

  it('accepts a fingerprint written in another member order', () => {
    const { p, plan } = fixture()
    const reversed = JSON.stringify(JSON.parse(plan.fingerprint), (_k, v) =>
      v && typeof v === 'object' && !Array.isArray(v) ? Object.fromEntries(Object.entries(v).reverse()) : v,
    )
    expect(reversed).not.toBe(plan.fingerprint)
    expect(verify_plan(p, { ...plan, fingerprint: reversed })).toBe(true)
  })

  it('keeps pinned units in place, reading an absent orientation code as xyz:+++', () => {
    const signed = row('m', { massCenter: { x: 50, y: 25, z: 20 } })
    const pin = at(signed, 1, 0, 0, 0, 1)
    const p = project([signed], { fixedPlacements: [pin] })
    expect(verify_plan(p, planOf(p, [{ ...pin, orientationCode: 'xyz:+++' }]))).toBe(true)
    expect(verify_plan(p, planOf(p, [{ ...pin, x: 1 }]))).toBe(false)
    const q = project([signed], { fixedPlacements: [{ ...pin, orientationCode: 'xyz' }] })
    expect(verify_plan(q, planOf(q, [pin]))).toBe(true)
  })

  describe('unload order and top load', () => {
    const first = row('one', { unloadOrder: 1 })
    const second = row('two', { unloadOrder: 2 })
    it.each([
      { name: 'order 1 behind order 2 in one lane', placements: [at(first, 1, 0, 0, 0, 1), at(second, 1, 100, 0, 0, 2)], want: false },
      { name: 'order 1 nearer the door than order 2', placements: [at(second, 1, 0, 0, 0, 1), at(first, 1, 100, 0, 0, 2)], want: true },
      { name: 'order 1 behind order 2 in separate lanes', placements: [at(first, 1, 0, 0, 0, 1), at(second, 1, 100, 50, 0, 2)], want: true },
      { name: 'order 2 on order 1', placements: [at(first, 1, 0, 0, 0, 1), at(second, 1, 0, 0, 40, 2)], want: false },
      { name: 'order 1 on order 2', placements: [at(second, 1, 0, 0, 0, 1), at(first, 1, 0, 0, 40, 2)], want: true },
    ])('$name', ({ placements, want }) => {
      const p = project([first, second])
      expect(verify_plan(p, planOf(p, placements))).toBe(want)
    })

    it('refuses a stack whose upper unit has unknown weight under a top-load limit, however large', () => {
      const base = row('base', { maxTopLoad: 1e6 })
      const light = row('light', { weight: null })
      const p = project([base, light])
      expect(verify_plan(p, planOf(p, [at(base, 1, 0, 0, 0, 1), at(light, 1, 0, 0, 40, 2)]))).toBe(false)
    })

    it('counts loads through intermediate units', () => {
      const base = row('base', { maxTopLoad: 15 })
      const mid = row('mid', { weight: 10, quantity: 2 })
      const p = project([base, mid])
      const placements = [at(base, 1, 0, 0, 0, 1), at(mid, 1, 0, 0, 40, 2), at(mid, 2, 0, 0, 80, 3)]
      expect(verify_plan(p, planOf(p, placements))).toBe(false)
      const q = project([{ ...base, maxTopLoad: 20 }, mid])
      expect(verify_plan(q, planOf(q, placements))).toBe(true)
    })
  })

  describe('rolls and the side gap', () => {
    const roll = row('r', { shape: 'cylinder', length: 50, width: 50, height: 200, cylinderKind: 'roll', quantity: 3 })
    const lying = (i: number, y: number, z: number, step: number) => at(roll, i, 0, y, z, step, { length: 200, width: 50, height: 50, cylinderAxis: 'x' })
    it('accepts a cradle of touching rolls in a body with gap 5', () => {
      const p = project([roll], { equipment: body({ gap: 5 }) })
      const plan = planOf(p, [lying(1, 0, 0, 1), lying(2, 55, 0, 2), lying(3, 27.5, Math.sqrt(50 ** 2 - 27.5 ** 2), 3)])
      expect(verify_plan(p, plan)).toBe(true)
    })
    it('refuses two touching standing rolls in that body', () => {
      const standing = row('s', { shape: 'cylinder', length: 50, width: 50, height: 100, cylinderKind: 'roll', quantity: 2 })
      const p = project([standing], { equipment: body({ gap: 5 }) })
      expect(verify_plan(p, planOf(p, [at(standing, 1, 0, 0, 0, 1), at(standing, 2, 50, 0, 0, 2)]))).toBe(false)
      expect(verify_plan(p, planOf(p, [at(standing, 1, 0, 0, 0, 1), at(standing, 2, 55, 0, 0, 2)]))).toBe(true)
    })
  })

  describe('straight loading', () => {
    it('refuses a unit placed behind an already loaded unit in its lane', () => {
      const a = row('a', { quantity: 2 })
      const p = project([a], { loadingMode: 'straight' })
      expect(verify_plan(p, planOf(p, [at(a, 1, 100, 0, 0, 1), at(a, 2, 0, 0, 0, 2)]))).toBe(false)
      expect(verify_plan(p, planOf(p, [at(a, 1, 0, 0, 0, 1), at(a, 2, 100, 0, 0, 2)]))).toBe(true)
    })
    it('refuses a unit outside the door band', () => {
      const a = row('a')
      const p = project([a], { loadingMode: 'straight', equipment: body({ doorWidth: 100 }) })
      expect(verify_plan(p, planOf(p, [at(a, 1, 0, 0, 0, 1)]))).toBe(false)
      expect(verify_plan(p, planOf(p, [at(a, 1, 0, 70, 0, 1)]))).toBe(true)
    })
  })
})

describe('rule primitives', () => {
  const a = row('a', { quantity: 2 })
  it('keeps the clearances', () => {
    const p = project([a], { clearances: { wall: 5, ceiling: 10, door: 0 } })
    expect(within_bounds(at(a, 1, 5, 5, 0, 1), p.equipment, p)).toBe(true)
    expect(within_bounds(at(a, 1, 4, 5, 0, 1), p.equipment, p)).toBe(false)
    expect(within_bounds(at(a, 1, 5, 5, 190.5, 1), p.equipment, p)).toBe(false)
  })
  it('fits_at checks a candidate against the others', () => {
    const p = project([a])
    const rows = rowsById(p.cargo)
    const base = at(a, 1, 0, 0, 0, 1)
    expect(fits_at(at(a, 2, 0, 0, 40, 2), a, p.equipment, [base], rows, p)).toBe(true)
    expect(fits_at(at(a, 2, 50, 0, 40, 2), a, p.equipment, [base], rows, p)).toBe(false)
    expect(fits_at(at(a, 2, 50, 0, 0, 2), a, p.equipment, [base], rows, p)).toBe(false)
  })
  it('door_lane_clear raises the lane by the handling lift', () => {
    const p = project([a])
    const rows = rowsById(p.cargo)
    const lower = at(a, 1, 100, 0, 0, 1, { height: 40 })
    const high = at(a, 2, 0, 0, 41, 2)
    expect(door_lane_clear(high, a, p.equipment, [lower], rows)).toBe(true)
    expect(door_lane_clear({ ...high, z: 40.5 }, a, p.equipment, [lower], rows, 0)).toBe(true)
    expect(door_lane_clear(high, a, p.equipment, [{ ...lower, z: 50 }], rows, 0)).toBe(false)
    expect(door_lane_clear(high, a, p.equipment, [lower], rows, 5, 0, 200)).toBe(false)
  })
})

describe('move_placement', () => {
  it('moves a unit and rebuilds the steps', () => {
    const { p, plan } = fixture()
    const moved = move_placement(p, plan, 'a:3', { x: 200, y: 0, z: 0, length: 100, width: 50, height: 40 })
    expect(moved.placements.find((q) => q.unitId === 'a:3')).toMatchObject({ x: 200, step: 3 })
    expect(verify_plan(p, moved)).toBe(true)
    expect(plan.placements[2]!.x).toBe(100)
  })
  it.each([
    { name: 'a stale plan', prepare: (p: Project, plan: Plan) => ({ p, plan: { ...plan, fingerprint: 'x' } }), unit: 'a:3', values: { x: 200 }, message: 'Сначала пересчитайте план' },
    { name: 'a pinned unit', prepare: (p: Project, plan: Plan) => { const q = { ...p, fixedPlacements: [plan.placements[2]!] }; return { p: q, plan: { ...plan, fingerprint: plan_fingerprint(q) } } }, unit: 'a:3', values: { x: 200 }, message: 'Сначала снимите закрепление этого места.' },
    { name: 'a non-finite value', prepare: (p: Project, plan: Plan) => ({ p, plan }), unit: 'a:3', values: { x: Number.POSITIVE_INFINITY }, message: 'Укажите правильные координаты' },
    { name: 'an unknown unit', prepare: (p: Project, plan: Plan) => ({ p, plan }), unit: 'a:9', values: { x: 200 }, message: 'Место не найдено' },
    { name: 'a forbidden turn', prepare: (p: Project, plan: Plan) => ({ p, plan }), unit: 'a:3', values: { x: 200, height: 100, length: 40 }, message: 'Этот поворот запрещён правилами груза' },
    { name: 'an overlap', prepare: (p: Project, plan: Plan) => ({ p, plan }), unit: 'a:3', values: { x: 50 }, message: 'В этом положении есть пересечение, выход за границы или нет полной опоры.' },
    { name: 'a supporter moved away', prepare: (p: Project, plan: Plan) => ({ p, plan }), unit: 'a:1', values: { x: 300 }, message: 'Это перемещение оставляет другой груз без опоры. Сначала переместите верхний груз.' },
  ])('refuses $name', ({ prepare, unit, values, message }) => {
    const f = fixture()
    const { p, plan } = prepare(f.p, f.plan)
    const original = plan.placements.find((q) => q.unitId === unit) ?? plan.placements[0]!
    const { x, y, z, length, width, height } = original
    expect(() => move_placement(p, plan, unit, Object.assign({ x, y, z, length, width, height }, values))).toThrow(message)
  })
})

describe('large layouts', () => {
  /** Columns of two boxes on a floor grid, steps floor first, column by column. */
  function grid(columns: number, rowOverrides: Partial<CargoRow> = {}) {
    const a = row('a', { length: 20, width: 20, height: 20, quantity: columns * 2, weight: 1, ...rowOverrides })
    const p = project([a], { equipment: body({ length: 2000, width: 240, height: 240 }) })
    const placements: Placement[] = []
    for (let c = 0; c < columns; c++) {
      const x = Math.floor(c / 12) * 20
      const y = (c % 12) * 20
      placements.push(at(a, 2 * c + 1, x, y, 0, 2 * c + 1), at(a, 2 * c + 2, x, y, 20, 2 * c + 2))
    }
    return { a, p, plan: planOf(p, placements) }
  }
  it('accepts 600 boxes in single-supporter columns', () => {
    const { p, plan } = grid(300)
    expect(verify_plan(p, plan)).toBe(true)
  })
  it.each([
    { name: 'a floating box', change: (plan: Plan) => mutate(plan, 1, { z: 21 }) },
    { name: 'an upper box before its supporter', change: (plan: Plan) => mutate(mutate(plan, 0, { step: 2 }), 1, { step: 1 }) },
    { name: 'an overlap', change: (plan: Plan) => mutate(plan, 2, { y: 10 }) },
  ])('refuses $name', ({ change }) => {
    const { p, plan } = grid(300)
    expect(verify_plan(p, change(plan))).toBe(false)
  })
  it('carries top loads along the chains', () => {
    const ok = grid(300, { maxTopLoad: 1 })
    expect(verify_plan(ok.p, ok.plan)).toBe(true)
    const over = grid(300, { maxTopLoad: 0.5 })
    expect(verify_plan(over.p, over.plan)).toBe(false)
  })
  it('refuses cylinders', () => {
    const { p, plan } = grid(300, { shape: 'cylinder' })
    expect(verify_plan(p, plan)).toBe(false)
  })
  // A move is refused on the moved box's own pairs before every pair is compared: the verdict must be the
  // whole container's check's in every case, the ones the shortcut decides and the ones it leaves.
  it.each([
    { name: 'into the next column', gap: 0, values: { y: 210 }, clashes: true, accepted: false },
    { name: 'out of the body', gap: 0, values: { x: -5, y: 0, z: 0 }, clashes: true, accepted: false },
    { name: 'beside the last column within the side gap', gap: 2, values: { x: 501, y: 0, z: 0 }, clashes: true, accepted: false },
    // The columns themselves stand closer than a side gap of 2: the whole check refuses what the shortcut leaves.
    { name: 'beside the last column beyond the side gap', gap: 2, values: { x: 502, y: 0, z: 0 }, clashes: false, accepted: false },
    { name: 'against the last column', gap: 0, values: { x: 500, y: 0, z: 0 }, clashes: false, accepted: true },
    { name: 'onto the top of another column', gap: 0, values: { x: 0, y: 0, z: 40 }, clashes: false, accepted: true },
    { name: 'into the air', gap: 0, values: { x: 1000, y: 0, z: 30 }, clashes: false, accepted: false },
  ])('decides a move $name as the whole check does', ({ gap, values, clashes, accepted: expected }) => {
    const base = grid(300)
    const p = { ...base.p, equipment: { ...base.p.equipment, gap } }
    const plan = { ...base.plan, fingerprint: plan_fingerprint(p) }
    // The top box of the last column: loaded last, so the steps never refuse where it goes.
    const unit = plan.placements.at(-1)!
    const moved = plan.placements.map((q) => (q === unit ? { ...q, ...values } : q))
    const rows = rowsById(p.cargo)
    expect(large_layout_unit_clashes(p, moved, rows, 0, moved.at(-1)!)).toBe(clashes)
    const whole = verify_large_layout(p, moved, rows, 0, false)
    expect(whole).toBe(expected)
    let accepted = true
    try {
      move_placement(p, plan, unit.unitId, { ...unit, ...values })
    } catch {
      accepted = false
    }
    expect(accepted).toBe(whole)
  })
})

describe('properties', () => {
  /** Random stacks of boxes on distinct floor cells of a 6 × 4 grid, sequenced floor first per column. */
  const layout = fc.array(fc.integer({ min: 1, max: 3 }), { minLength: 1, maxLength: 24 })
  function build(heights: number[]) {
    const a = row('a', { length: 100, width: 60, height: 40, weight: 10, quantity: heights.reduce((s, h) => s + h, 0) })
    const p = project([a], { equipment: body({ length: 600, width: 240, height: 240, payload: 10000 }) })
    const placements: Placement[] = []
    let instance = 0
    heights.forEach((h, cell) => {
      for (let level = 0; level < h; level++) {
        instance += 1
        placements.push(at(a, instance, Math.floor(cell / 4) * 100, (cell % 4) * 60, level * 40, instance))
      }
    })
    return { p, plan: planOf(p, placements) }
  }
  it('hand-built valid layouts verify', () => {
    fc.assert(fc.property(layout, (heights) => verify_plan(build(heights).p, build(heights).plan)), { numRuns: 200 })
  })
  it('one-field mutations fail', () => {
    fc.assert(
      fc.property(layout, fc.nat(), fc.constantFrom('overlap', 'float', 'step', 'payload'), (heights, pick, kind) => {
        const { p, plan } = build(heights)
        const i = pick % plan.placements.length
        const q = plan.placements[i]!
        let broken: { p: Project; plan: Plan }
        if (kind === 'overlap') {
          if (plan.placements.length < 2) return true
          const other = plan.placements[(i + 1) % plan.placements.length]!
          broken = { p, plan: mutate(plan, i, { x: other.x + 50, y: other.y, z: other.z }) }
        } else if (kind === 'float') broken = { p, plan: mutate(plan, i, { z: q.z + 0.002 }) }
        else if (kind === 'step') broken = { p, plan: mutate(plan, i, { step: plan.placements.length + 1 }) }
        else {
          const payload = plan.placements.length * 10 - 0.002
          const heavier = { ...p, equipment: { ...p.equipment, payload } }
          broken = { p: heavier, plan: { ...plan, fingerprint: plan_fingerprint(heavier) } }
        }
        return !verify_plan(broken.p, broken.plan)
      }),
      { numRuns: 400 },
    )
  })
})

describe('fits_at agrees with the whole-layout check', () => {
  it('for every member of random layouts', () => {
    const a = row('a', { length: 60, width: 50, height: 40, quantity: 12, unloadOrder: 2, maxTopLoad: 15 })
    const b = row('b', { length: 50, width: 50, height: 30, quantity: 12, unloadOrder: 1, weight: null })
    const unit = fc.record({ r: fc.boolean(), x: fc.integer({ min: 0, max: 10 }), y: fc.integer({ min: 0, max: 4 }), z: fc.integer({ min: 0, max: 3 }) })
    fc.assert(
      fc.property(fc.array(unit, { minLength: 1, maxLength: 12 }), (units) => {
        const p = project([a, b], { equipment: body({ gap: 2 }) })
        const rows = rowsById(p.cargo)
        const placements = units.map((u, i) => at(u.r ? a : b, i + 1, u.x * 50, u.y * 50, u.z * 40, i + 1))
        const layout = new ContainerLayout(placements, rows, p.equipment.gap)
        const whole = fitFailures(layout, p.equipment, p)
        placements.forEach((q, i) => {
          const others = placements.filter((_, j) => j !== i)
          expect(fits_at(q, rows.get(q.cargoId)!, p.equipment, others, rows, p)).toBe(!whole[i])
        })
      }),
      { numRuns: 300 },
    )
  })
})
