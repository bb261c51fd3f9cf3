import { describe, expect, it } from 'vitest'
import type { CargoRow, Placement } from '../../engine/core/model'
import { at, planOf, project, row } from '../../tests/planner/fixtures'
import { build_rows, build_stages, compact_stage_size, cut_name, plan_code, step_ranges, type InstructionUnit } from './instructionModel'

const box = row('a', { length: 40, width: 30, height: 30, quantity: 600 })
const other = row('b', { length: 40, width: 30, height: 30, quantity: 10 })

function unit(r: CargoRow, placement: Placement, pinned = false): InstructionUnit {
  return { placement, row: r, rowNumber: 1, pinned, supportSteps: [] }
}
/** `n` units of a row in a line along x (or y), with steps and instances from `first`. */
function line(r: CargoRow, n: number, first = 1, axis: 'x' | 'y' = 'x', from = 0): InstructionUnit[] {
  return Array.from({ length: n }, (_, i) => unit(r, at(r, first + i, axis === 'x' ? from + 40 * i : 0, axis === 'y' ? from + 30 * i : 0, 0, first + i)))
}

describe('build_rows', () => {
  it.each([
    { name: 'a line along x is one row', units: line(box, 5), want: [[5, 'x', 40]] },
    { name: 'a line along y is one row', units: line(box, 4, 1, 'y'), want: [[4, 'y', 30]] },
    { name: 'another cargo row starts a new row', units: [...line(box, 3), ...line(other, 2, 4, 'x', 120)], want: [[3, 'x', 40], [2, 'x', 40]] },
    { name: 'a gap in the line starts a new row', units: [...line(box, 2), unit(box, at(box, 3, 200, 0, 0, 3))], want: [[2, 'x', 40], [1, null, 0]] },
    { name: 'a step out of sequence starts a new row', units: [unit(box, at(box, 1, 0, 0, 0, 1)), unit(box, at(box, 2, 40, 0, 0, 3))], want: [[1, null, 0], [1, null, 0]] },
    { name: 'a unit on top is not in the floor row', units: [unit(box, at(box, 1, 0, 0, 0, 1)), unit(box, at(box, 2, 40, 0, 30, 2))], want: [[1, null, 0], [1, null, 0]] },
    { name: 'a pinned unit does not join an unpinned row', units: [unit(box, at(box, 1, 0, 0, 0, 1)), unit(box, at(box, 2, 40, 0, 0, 2), true)], want: [[1, null, 0], [1, null, 0]] },
    { name: 'a row holds at most 120 units', units: line(box, 130), want: [[120, 'x', 40], [10, 'x', 40]] },
  ])('$name', ({ units, want }) => {
    expect(build_rows(units).map((r) => [r.units.length, r.axis, r.increment])).toEqual(want)
  })

  it.each([
    { name: 'a cylinder', r: row('c', { shape: 'cylinder', length: 30, width: 30, height: 30 }) },
    { name: 'a row with a declared centre of mass', r: row('m', { length: 40, width: 30, height: 30, massCenter: { x: 10, y: 15, z: 15 } }) },
  ])('never merges $name', ({ r }) => {
    expect(build_rows(line(r, 3)).map((x) => x.units.length)).toEqual([1, 1, 1])
  })
})

describe('build_stages', () => {
  it.each([
    { name: 'default slices of six', units: 14, perStage: 6, want: [6, 6, 2] },
    { name: 'twelve per stage', units: 14, perStage: 12, want: [12, 2] },
    { name: 'one per stage', units: 3, perStage: 1, want: [1, 1, 1] },
  ])('$name', ({ units, perStage, want }) => {
    const stages = build_stages(line(box, units), false, perStage)
    expect(stages.map((s) => s.units.length)).toEqual(want)
    expect(stages.map((s) => s.remainingAfter).at(-1)).toBe(0)
    expect(stages[1]?.before.length ?? 0).toBe(want.length > 1 ? want[0] : 0)
  })

  it('compact mode closes a stage at 24 units or more before the next row and never splits a row', () => {
    // 501 units in rows of 7 along x: 71 rows of 7 and one of 4.
    const units: InstructionUnit[] = []
    for (let i = 0; i < 501; i++) {
      const col = i % 7
      const rowIndex = Math.floor(i / 7)
      units.push(unit(box, at(box, i + 1, 40 * col, 30 * (rowIndex % 7), 30 * Math.floor(rowIndex / 7), i + 1)))
    }
    expect(compact_stage_size(501)).toBe(24)
    const stages = build_stages(units, true, 6)
    const rows = build_rows(units)
    expect(rows.every((r) => r.units.length <= 7)).toBe(true)
    for (const stage of stages.slice(0, -1)) expect(stage.units.length).toBeGreaterThanOrEqual(24)
    expect(stages.every((s) => s.units.length <= 120)).toBe(true)
    // Every row lies within one stage.
    const stageOf = new Map(stages.flatMap((s) => s.units.map((u) => [u.placement.step, s.number])))
    for (const r of rows) expect(new Set(r.units.map((u) => stageOf.get(u.placement.step))).size).toBe(1)
    expect(stages.reduce((n, s) => n + s.units.length, 0)).toBe(501)
  })

  it.each([
    { units: 100, want: 24 },
    { units: 2500, want: 84 },
    { units: 5000, want: 120 },
  ])('compact stage size for $units units is $want', ({ units, want }) => expect(compact_stage_size(units)).toBe(want))
})

describe('plan_code', () => {
  const job = project([row('a', { quantity: 2 })], { reference: 'R-1' })
  const plan = planOf(job, [at(job.cargo[0]!, 1, 0, 0, 0, 1), at(job.cargo[0]!, 2, 100, 0, 0, 2)])

  it('is twelve upper-case hex digits and the same whatever the order of keys or placements', async () => {
    const code = await plan_code(job, plan)
    expect(code).toMatch(/^[0-9A-F]{12}$/)
    const reversed = (v: unknown): unknown =>
      Array.isArray(v) ? v.map(reversed) : v && typeof v === 'object' ? Object.fromEntries(Object.entries(v).reverse().map(([k, x]) => [k, reversed(x)])) : v
    const reordered = reversed(job) as typeof job
    expect(Object.keys(reordered)[0]).toBe(Object.keys(job).at(-1))
    expect(await plan_code(reordered, { ...plan, placements: [...plan.placements].reverse() })).toBe(code)
  })

  it('changes with the layout', async () => {
    const moved = { ...plan, placements: [plan.placements[0]!, { ...plan.placements[1]!, y: 50 }] }
    expect(await plan_code(job, moved)).not.toBe(await plan_code(job, plan))
  })
})

describe('texts', () => {
  it.each([
    { steps: [3, 4, 5, 9], want: '3–5, 9' },
    { steps: [1], want: '1' },
    { steps: [], want: '' },
  ])('step ranges of $steps', ({ steps, want }) => expect(step_ranges(steps)).toBe(want))

  it('cuts a name of 86 characters to 85 with an ellipsis and keeps one of 85', () => {
    expect(cut_name('x'.repeat(86))).toBe(`${'x'.repeat(84)}…`)
    expect(cut_name('x'.repeat(85))).toBe('x'.repeat(85))
  })
})
