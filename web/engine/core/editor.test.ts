import { describe, expect, it } from 'vitest'
import { at, body, planOf, project, row } from '../../tests/planner/fixtures'
import {
  ALL_UNITS_PLACED,
  ARRANGEMENT_FAILED,
  CARGO_NOT_FOUND,
  CONTAINER_NOT_FOUND,
  EDITOR_UNIT_LIMIT,
  PAYLOAD_EXCEEDED,
  PLAN_OUT_OF_DATE,
  REMOVAL_LEAVES_UNSUPPORTED,
  free_manual_position,
  manual_add_unit,
  manual_plan_error,
  manual_remove_unit,
  next_manual_placement,
  preview_move,
  snap_to_grid,
} from './editor'
import { NOT_PLACED_MANUALLY, UNPIN_BEFORE_MANUAL_BUILD, start_manual_build } from './manualBuild'
import { POSITION_INVALID, REMOVE_PIN_FIRST, SPACE_NOT_FOUND, fill } from './messages'
import type { CargoRow, Plan, Project } from './model'
import { verify_plan } from './verify'

describe('snap_to_grid', () => {
  it.each([
    { name: 'rounds down below the half', value: 12.49, step: 5, want: 10 },
    { name: 'rounds a half up', value: 12.5, step: 5, want: 15 },
    { name: 'rounds a negative half toward positive infinity', value: -2.5, step: 5, want: 0 },
    { name: 'gives 0, not negative zero', value: -0.2, step: 1, want: 0 },
    { name: 'keeps a decimal step exact', value: 0.3, step: 0.1, want: 0.3 },
    { name: 'snaps to whole centimetres for a step of 0', value: 7.6, step: 0, want: 8 },
    { name: 'snaps to whole centimetres for a step that is not finite', value: 7.4, step: Number.NaN, want: 7 },
    { name: 'returns a value that is not finite unchanged', value: Number.POSITIVE_INFINITY, step: 10, want: Number.POSITIVE_INFINITY },
  ])('$name', ({ value, step, want }) => {
    const got = snap_to_grid(value, step)
    expect(Object.is(got, want)).toBe(true)
  })
})

/** Three boxes of 100 × 50 × 40 in a 600 × 240 × 240 body: a column of two at the closed end, one beside it. */
function placed(overrides: Partial<Project> = {}, rowOverrides: Partial<CargoRow> = {}) {
  const a = row('a', { quantity: 4, ...rowOverrides })
  const p = project([a], overrides)
  const plan = planOf(p, [at(a, 1, 0, 0, 0, 1), at(a, 2, 0, 0, 40, 2), at(a, 3, 100, 0, 0, 3)], [{ cargoId: 'a', instance: 4, reason: NOT_PLACED_MANUALLY }])
  return { a, p, plan }
}

describe('start_manual_build', () => {
  it('lists every unit in row and instance order as waiting, with the project fingerprint', () => {
    const p = project([row('a', { quantity: 2 }), row('b')], { floorFirst: false })
    const plan = start_manual_build(p)
    expect(plan.placements).toEqual([])
    expect(plan.unplaced.map((u) => `${u.cargoId}:${u.instance}:${u.reason}`)).toEqual([`a:1:${NOT_PLACED_MANUALLY}`, `a:2:${NOT_PLACED_MANUALLY}`, `b:1:${NOT_PLACED_MANUALLY}`])
    expect(plan.floorFirst).toBe(false)
    expect(verify_plan(p, plan)).toBe(true)
  })

  it('refuses a project with pinned units', () => {
    const a = row('a')
    const p = project([a], { fixedPlacements: [at(a, 1, 0, 0, 0, 1)] })
    expect(() => start_manual_build(p)).toThrow(UNPIN_BEFORE_MANUAL_BUILD)
  })
})

describe('manual_plan_error', () => {
  it.each([
    { name: 'a verified current plan', make: () => placed(), want: null },
    { name: 'a stale plan', make: () => ({ ...placed(), plan: { ...placed().plan, fingerprint: '[]' } }), want: PLAN_OUT_OF_DATE },
    { name: 'a current plan that fails the check', make: () => ({ ...placed(), plan: { ...placed().plan, unplaced: [] } }), want: ARRANGEMENT_FAILED },
  ])('$name', ({ make, want }) => {
    const { p, plan } = make()
    expect(manual_plan_error(p, plan)).toBe(want)
  })

  it('joins the project check messages by line breaks', () => {
    const { p, plan } = placed()
    const broken = { ...p, cargo: [{ ...p.cargo[0]!, name: '', length: 0 }] }
    expect(manual_plan_error(broken, plan)?.split('\n').length).toBeGreaterThan(1)
  })
})

describe('next_manual_placement', () => {
  it('puts the first unit of a row at the wall clearance on the floor as step 1', () => {
    const p = project([row('a', { quantity: 2 })], { clearances: { wall: 2, ceiling: 0, door: 0 } })
    const draft = next_manual_placement(p, start_manual_build(p), 'a', 0)
    expect(draft).toMatchObject({ unitId: 'a:1', instance: 1, container: 0, x: 2, y: 2, z: 0, length: 100, width: 50, height: 40, step: 1 })
  })

  it('takes the lowest unplaced instance, the next step of the container and the patch', () => {
    const { p, plan } = placed()
    const draft = next_manual_placement(p, { ...plan, unplaced: [{ cargoId: 'a', instance: 4, reason: '' }] }, 'a', 0, { x: 300 })
    expect(draft).toMatchObject({ unitId: 'a:4', step: 4, x: 300, y: 0 })
  })

  it('has nothing for a row with every unit placed', () => {
    const a = row('a')
    const p = project([a])
    expect(next_manual_placement(p, planOf(p, [at(a, 1, 0, 0, 0, 1)]), 'a', 0)).toBeNull()
  })
})

// The plan check's answers are kept by plan object, which holds only while nothing changes a plan or a
// project once made: the editor's operations run here on frozen ones.
function frozen<T>(value: T): T {
  if (value !== null && typeof value === 'object' && !Object.isFrozen(value)) {
    Object.freeze(value)
    for (const member of Object.values(value)) frozen(member)
  }
  return value
}

describe('the editor operations on frozen inputs', () => {
  it('preview, add and remove without changing the project or the plan', () => {
    const { p, plan } = frozen(placed())
    const moved = preview_move(p, plan, 'a:3', { x: 300 })
    expect(moved.valid).toBe(true)
    frozen(moved.result)
    expect(manual_add_unit(p, moved.result!, 'a', 0, { x: 100 }).valid).toBe(true)
    expect(manual_remove_unit(p, moved.result!, 'a:2').valid).toBe(true)
  })
})

describe('preview_move', () => {
  it('answers the moved unit as the new plan holds it and leaves the plan alone', () => {
    const { p, plan } = placed()
    const before = JSON.stringify(plan)
    const preview = preview_move(p, plan, 'a:3', { x: 300 })
    expect(preview).toMatchObject({ valid: true, changed: true, error: null, placement: { unitId: 'a:3', x: 300 } })
    expect(preview.result && verify_plan(p, preview.result)).toBe(true)
    expect(JSON.stringify(plan)).toBe(before)
  })

  it.each([
    { name: 'an unchanged draft', patch: {}, changed: false },
    { name: 'a move within the tolerance', patch: { x: 100.0005 }, changed: false },
    { name: 'a move past the tolerance', patch: { x: 100.002 }, changed: true },
    { name: 'another orientation code', patch: { orientationCode: 'yxz:-++' }, changed: true },
  ])('counts $name as changed: $changed', ({ patch, changed }) => {
    const { p, plan } = placed()
    expect(preview_move(p, plan, 'a:3', patch).changed).toBe(changed)
  })

  // A plan the preview made comes back as the committed plan with the draft cleared: the answer must be the one a
  // preview of a plan seen for the first time gives, steps included.
  it.each([
    { name: 'loading by geometry', overrides: {} },
    { name: 'straight loading', overrides: { loadingMode: 'straight' as const } },
  ])('answers the plan it made, with the draft cleared, as it answers that plan afresh ($name)', ({ overrides }) => {
    const { p, plan } = placed(overrides)
    // From the far end to the closed end, ahead of the column: the steps change with the move.
    const moved = preview_move(p, plan, 'a:3', { x: 300 }).result!
    const back = preview_move(p, moved, 'a:3', { x: 200 }).result!
    const again = preview_move(p, back, 'a:3', {})
    const afresh = preview_move(p, structuredClone(back), 'a:3', {})
    expect(again).toMatchObject({ valid: true, changed: false, error: null })
    expect(afresh).toMatchObject({ valid: true, changed: false, error: null })
    expect(again.placement).toEqual(afresh.placement)
    expect(again.result).toEqual(afresh.result)
  })

  it('checks the plan it made in full for another project: there the plan is stale, or the unit pinned', () => {
    const { p, plan } = placed()
    const moved = preview_move(p, plan, 'a:3', { x: 300 }).result!
    const pinned = { ...p, fixedPlacements: [moved.placements.find((q) => q.unitId === 'a:3')!] }
    expect(preview_move(pinned, moved, 'a:3', {})).toMatchObject({ valid: false, result: null })
    expect(preview_move(pinned, { ...moved, fingerprint: planOf(pinned, []).fingerprint }, 'a:3', {})).toMatchObject({ valid: false, error: REMOVE_PIN_FIRST })
  })

  it.each([
    { name: 'a unit not in the plan', unit: 'a:9', patch: {}, want: SPACE_NOT_FOUND, placement: false },
    { name: 'an overlap', unit: 'a:3', patch: { x: 50 }, want: POSITION_INVALID, placement: true },
    { name: 'a unit that carries another', unit: 'a:1', patch: { x: 300 }, want: 'Это перемещение оставляет другой груз без опоры. Сначала переместите верхний груз.', placement: true },
  ])('refuses $name', ({ unit, patch, want, placement }) => {
    const { p, plan } = placed()
    const preview = preview_move(p, plan, unit, patch)
    expect(preview).toMatchObject({ valid: false, result: null, error: want })
    expect(preview.placement !== null).toBe(placement)
  })

  it('refuses a pinned unit', () => {
    const { p, plan } = placed()
    const pinned = { ...p, fixedPlacements: [plan.placements[2]!] }
    const preview = preview_move(pinned, { ...plan, fingerprint: planOf(pinned, []).fingerprint }, 'a:3', { x: 300 })
    expect(preview.error).toBe(REMOVE_PIN_FIRST)
  })

  it('refuses a plan of more than 2,500 units', () => {
    const { p, plan } = placed()
    const unplaced = Array.from({ length: 2498 }, (_, i) => ({ cargoId: 'a', instance: 5 + i, reason: '' }))
    expect(preview_move(p, { ...plan, unplaced }, 'a:3', { x: 300 }).error).toBe(fill(EDITOR_UNIT_LIMIT, 2500))
  })
})

describe('manual_add_unit', () => {
  it('adds the first unit of a row at the wall clearance as step 1', () => {
    const p = project([row('a', { quantity: 2 })], { clearances: { wall: 2, ceiling: 0, door: 0 } })
    const preview = manual_add_unit(p, start_manual_build(p), 'a', 0)
    expect(preview).toMatchObject({ valid: true, changed: true, placement: { unitId: 'a:1', x: 2, y: 2, z: 0, step: 1 } })
    expect(preview.result?.unplaced.map((u) => u.instance)).toEqual([2])
  })

  it.each([
    { name: '30 kg onto 1,980 kg of a 2,000 kg payload is refused', weight: 30, want: PAYLOAD_EXCEEDED },
    { name: '20 kg onto 1,980 kg of a 2,000 kg payload fits', weight: 20, want: null },
    { name: 'a unit of unknown mass counts 0', weight: null, want: null },
  ])('$name', ({ weight, want }) => {
    const heavy = row('h', { weight: 1980 })
    const light = row('l', { weight, quantity: 1 })
    const p = project([heavy, light], { equipment: body({ payload: 2000 }) })
    const plan = planOf(p, [at(heavy, 1, 0, 0, 0, 1)], [{ cargoId: 'l', instance: 1, reason: NOT_PLACED_MANUALLY }])
    const preview = manual_add_unit(p, plan, 'l', 0, { x: 200 })
    expect(preview.error).toBe(want)
    expect(preview.valid).toBe(want === null)
  })

  it.each([
    { name: 'a row whose units are all placed', rowId: 'a', container: 0, fullyPlaced: true, want: ALL_UNITS_PLACED, changed: false },
    { name: 'an unknown row', rowId: 'zz', container: 0, fullyPlaced: false, want: CARGO_NOT_FOUND, changed: false },
    { name: 'a container past the count', rowId: 'a', container: 1, fullyPlaced: false, want: CONTAINER_NOT_FOUND, changed: true },
    { name: 'a container index that is not whole', rowId: 'a', container: 0.5, fullyPlaced: false, want: CONTAINER_NOT_FOUND, changed: true },
    { name: 'a position inside another unit', rowId: 'a', container: 0, fullyPlaced: false, want: POSITION_INVALID, changed: true },
  ])('refuses $name', ({ rowId, container, fullyPlaced, want, changed }) => {
    const { a, p, plan } = placed()
    const full: Plan = fullyPlaced ? planOf(p, [...plan.placements, at(a, 4, 300, 0, 0, 4)]) : plan
    const preview = manual_add_unit(p, full, rowId, container)
    expect(preview).toMatchObject({ valid: false, result: null, error: want, changed })
  })

  it('refuses a stale plan and keeps the draft', () => {
    const { p, plan } = placed()
    const preview = manual_add_unit(p, { ...plan, fingerprint: '[]' }, 'a', 0, { x: 300 })
    expect(preview).toMatchObject({ error: PLAN_OUT_OF_DATE, changed: true, placement: { unitId: 'a:4', x: 300 } })
  })

  it('places on top of a unit and renumbers the steps after its supporter', () => {
    const { p, plan } = placed()
    const preview = manual_add_unit(p, plan, 'a', 0, { x: 100, z: 40 })
    expect(preview.valid).toBe(true)
    const steps = Object.fromEntries(preview.result!.placements.map((q) => [q.unitId, q.step]))
    expect(steps['a:4']).toBeGreaterThan(steps['a:3']!)
  })
})

describe('free_manual_position', () => {
  // Boxes of 100 × 50 × 40 in a 600 × 240 × 240 body unless a case says otherwise.
  const a = row('a', { quantity: 8 })
  const waiting = (n: number) => Array.from({ length: n }, (_, i) => ({ cargoId: 'a', instance: 9 - n + i, reason: NOT_PLACED_MANUALLY }))
  it.each([
    { name: 'an empty body starts at the wall clearance', p: project([a], { clearances: { wall: 2, ceiling: 0, door: 0 } }), units: [], want: { x: 2, y: 2, z: 0 } },
    { name: 'beside the unit just placed, across the closed end first', p: project([a]), units: [at(a, 1, 0, 0, 0, 1)], want: { x: 0, y: 50, z: 0 } },
    { name: 'toward the door once the closed end is filled across', p: project([a]), units: [0, 50, 100, 150].map((y, i) => at(a, i + 1, 0, y, 0, i + 1)), want: { x: 100, y: 0, z: 0 } },
    { name: 'one body gap away from its neighbour', p: project([a], { equipment: body({ gap: 2 }) }), units: [at(a, 1, 0, 0, 0, 1)], want: { x: 0, y: 52, z: 0 } },
    { name: 'on top of the cargo once the floor is full', p: project([a], { equipment: body({ length: 100, width: 50 }) }), units: [at(a, 1, 0, 0, 0, 1)], want: { x: 0, y: 0, z: 40 } },
  ])('$name', ({ p, units, want }) => {
    const plan = planOf(p, units, waiting(8 - units.length))
    const spot = free_manual_position(p, plan, 'a', 0)
    expect(spot).toEqual(want)
    expect(manual_add_unit(p, plan, 'a', 0, spot!).valid).toBe(true)
  })

  it.each([
    { name: 'a full body', p: project([a], { equipment: body({ length: 100, width: 50, height: 40 }) }), units: [at(a, 1, 0, 0, 0, 1)] },
    { name: 'a row that may not be stacked in a full floor', p: project([row('a', { quantity: 8, stackable: false })], { equipment: body({ length: 100, width: 50 }) }), units: [at(a, 1, 0, 0, 0, 1)] },
  ])('finds none in $name', ({ p, units }) => {
    expect(free_manual_position(p, planOf(p, units, waiting(8 - units.length)), 'a', 0)).toBeNull()
  })

  // The draft is refused wherever it stands, or at every spot the full check tries: it still starts clear
  // of the cargo, never inside the unit placed first.
  it.each([
    { name: 'a payload the unit would exceed', p: project([row('a', { quantity: 8, weight: 600 })], { equipment: body({ payload: 1000 }) }), units: [at(a, 1, 0, 0, 0, 1)], want: { x: 0, y: 50, z: 0 } },
    { name: 'a stale plan', p: project([a]), units: [at(a, 1, 0, 0, 0, 1)], stale: true, want: { x: 0, y: 50, z: 0 } },
  ])('starts clear of the cargo with $name', ({ p, units, stale, want }) => {
    const plan = planOf(p, units, waiting(8 - units.length))
    expect(free_manual_position(p, stale ? { ...plan, fingerprint: '[]' } : plan, 'a', 0)).toEqual(want)
  })
})

describe('manual_remove_unit', () => {
  it('removes the top unit, lists it as waiting and renumbers the steps', () => {
    const { p, plan } = placed()
    const preview = manual_remove_unit(p, plan, 'a:2')
    expect(preview).toMatchObject({ valid: true, changed: true })
    expect(preview.result!.placements.map((q) => q.step).sort()).toEqual([1, 2])
    expect(preview.result!.unplaced).toContainEqual({ cargoId: 'a', instance: 2, reason: NOT_PLACED_MANUALLY })
  })

  it.each([
    { name: 'a unit that carries another', unit: 'a:1', want: REMOVAL_LEAVES_UNSUPPORTED, changed: true },
    { name: 'a unit not in the plan', unit: 'a:4', want: SPACE_NOT_FOUND, changed: false },
  ])('refuses $name', ({ unit, want, changed }) => {
    const { p, plan } = placed()
    expect(manual_remove_unit(p, plan, unit)).toMatchObject({ valid: false, error: want, changed })
  })

  it('refuses a roll of a cradle, and takes the roll cradled on top', () => {
    const roll = row('r', { shape: 'cylinder', length: 50, width: 50, height: 200, cylinderKind: 'roll', quantity: 3 })
    const lying = (i: number, y: number, z: number, step: number) => at(roll, i, 0, y, z, step, { length: 200, width: 50, height: 50, cylinderAxis: 'x' })
    const p = project([roll], { equipment: body({ gap: 5 }) })
    const plan = planOf(p, [lying(1, 0, 0, 1), lying(2, 55, 0, 2), lying(3, 27.5, Math.sqrt(50 ** 2 - 27.5 ** 2), 3)])
    expect(manual_remove_unit(p, plan, 'r:2')).toMatchObject({ valid: false, error: REMOVAL_LEAVES_UNSUPPORTED })
    expect(manual_remove_unit(p, plan, 'r:3')).toMatchObject({ valid: true, error: null })
  })

  it('refuses a pinned unit', () => {
    const { p, plan } = placed()
    const pinned = { ...p, fixedPlacements: [plan.placements[2]!] }
    const preview = manual_remove_unit(pinned, { ...plan, fingerprint: planOf(pinned, []).fingerprint }, 'a:3')
    expect(preview.error).toBe(REMOVE_PIN_FIRST)
  })

  it('refuses a stale plan', () => {
    const { p, plan } = placed()
    expect(manual_remove_unit(p, { ...plan, fingerprint: '[]' }, 'a:2').error).toBe(PLAN_OUT_OF_DATE)
  })
})
