import { describe, expect, it } from 'vitest'
import { checked_result } from '../../session/pallets/palletRuns'
import { palletRow, project, row } from '../../tests/planner/fixtures'
import type { PalletBuildResult } from '../../engine/solvers/palletBuild'
import { PALLET_VALIDATION_FAILED } from '../../engine/solvers/palletTexts'
import { can_save_details, details_draft, edited_pallet_row } from './palletDetailsModel'
import { can_apply, choose_preset, edit_spec, offered_rows, preset_spec, rows_left_over, still_offered, type ApplyState } from './palletPlannerModel'
import { pallet_drawing } from './palletPreview'
import { SUPPORT_AREA_INVALID } from './palletTexts'

const job = project([row('box'), row('roll', { shape: 'cylinder', width: 100 }), palletRow('pal')])
const text = JSON.stringify(job)
const result = (overrides: Partial<PalletBuildResult> = {}): PalletBuildResult => ({
  cargo: [palletRow('p1')],
  pallets: [palletRow('p1')],
  unplaced: [],
  warnings: [],
  sourceProject: text,
  sourceUnits: 2,
  duration: 1,
  ...overrides,
})

describe('the pallet planner', () => {
  it('offers the box rows that are no pallet, and keeps only those ticked when the project changes', () => {
    expect(offered_rows(job).map((r) => r.id)).toEqual(['box'])
    expect(still_offered(['box', 'gone'], job)).toEqual(['box'])
  })

  it.each([
    { name: 'a preset gives a copy of its spec', act: () => choose_preset(edit_spec(preset_spec('eur12080'), 'length', 100), 'metric120100'), want: { preset: 'metric120100', length: 120, width: 100, tareWeight: null } },
    { name: '"Custom pallet" keeps the values', act: () => choose_preset(preset_spec('us4840'), 'custom'), want: { preset: 'custom', length: 121.92 } },
    { name: 'an edit marks the spec custom', act: () => edit_spec(preset_spec('eur12080'), 'gap', 1), want: { preset: 'custom', gap: 1, length: 120 } },
    { name: 'an emptied field counts as 0', act: () => edit_spec(preset_spec('eur12080'), 'maxHeight', null), want: { maxHeight: 0 } },
    { name: 'an emptied tare is unknown', act: () => edit_spec(preset_spec('eur12080'), 'tareWeight', null), want: { tareWeight: null } },
  ])('$name', ({ act, want }) => expect(act()).toMatchObject(want))

  it('does not hand out the frozen catalogue record', () => {
    const spec = preset_spec('eur12080')
    spec.length = 1
    expect(preset_spec('eur12080').length).toBe(120)
  })

  it.each([
    { name: 'a result of the kept project with valid rows', result: result(), ok: true },
    { name: 'a result of another project text', result: result({ sourceProject: '{}' }), ok: false },
    { name: 'a pallet row that fails its check', result: result({ pallets: [{ ...palletRow('p1'), height: 99 }] }), ok: false },
  ])('counts $name: $ok', ({ result: r, ok }) => {
    expect(checked_result(r, text)).toEqual(ok ? { result: r } : { problem: PALLET_VALIDATION_FAILED })
  })

  const base: ApplyState = { result: result(), running: false, applying: false, disabled: false, projectText: text }
  it.each([
    { name: 'a complete result of the present project', state: base, ok: true },
    { name: 'no result', state: { ...base, result: null }, ok: false },
    { name: 'no pallets', state: { ...base, result: result({ pallets: [] }) }, ok: false },
    { name: 'an unplaced box', state: { ...base, result: result({ unplaced: [{ cargoId: 'box', instance: 1, reason: 'x' }] }) }, ok: false },
    { name: 'a calculation running', state: { ...base, running: true }, ok: false },
    { name: 'an apply running', state: { ...base, applying: true }, ok: false },
    { name: 'edits disabled', state: { ...base, disabled: true }, ok: false },
    { name: 'a project changed since', state: { ...base, projectText: '{}' }, ok: false },
  ])('applies with $name: $ok', ({ state, ok }) => expect(can_apply(state)).toBe(ok))

  it('names the rows whose boxes no pallet took, in project order, with their counts', () => {
    const tall = project([row('small', { name: 'Small box' }), row('tall', { name: 'Tall box', quantity: 3 }), row('wide', { name: 'Wide box', quantity: 2 })])
    const left = result({ unplaced: [{ cargoId: 'wide', instance: 2, reason: 'x' }, { cargoId: 'tall', instance: 1, reason: 'x' }, { cargoId: 'tall', instance: 3, reason: 'x' }] })
    expect(rows_left_over(left, tall)).toEqual([{ name: 'Tall box', count: 2 }, { name: 'Wide box', count: 1 }])
    expect(rows_left_over(result(), tall)).toEqual([])
  })
})

describe('the pallet details', () => {
  const pallet = palletRow('pal')
  it.each([
    { name: 'a trimmed new name and note', draft: { name: '  Export 1 ', note: 'ok', bearingArea: null }, want: { row: { ...pallet, name: 'Export 1', note: 'ok' } } },
    { name: 'a measured support area within the deck', draft: { name: 'P', note: '', bearingArea: 9600 }, want: { row: { ...pallet, name: 'P', bearingArea: 9600 } } },
    { name: 'a support area above the deck area', draft: { name: 'P', note: '', bearingArea: 9601 }, want: { problem: SUPPORT_AREA_INVALID } },
    { name: 'a support area of 0', draft: { name: 'P', note: '', bearingArea: 0 }, want: { problem: SUPPORT_AREA_INVALID } },
    { name: 'a blank name', draft: { name: '   ', note: '', bearingArea: null }, want: null },
    { name: 'a name of 161 characters', draft: { name: 'x'.repeat(161), note: '', bearingArea: null }, want: null },
    { name: 'a note of 1,001 characters', draft: { name: 'P', note: 'x'.repeat(1001), bearingArea: null }, want: null },
  ])('saves $name', ({ draft, want }) => expect(edited_pallet_row(pallet, draft)).toEqual(want))

  it('offers Save only with a name, and an emptied support area clears it', () => {
    expect(can_save_details({ ...details_draft(pallet), name: ' ' })).toBe(false)
    const measured = { ...pallet, bearingArea: 5000 }
    expect(edited_pallet_row(measured, { ...details_draft(measured), bearingArea: null })).toEqual({ row: pallet })
  })
})

describe('the pallet drawing', () => {
  // Two 40 × 30 × 20 boxes; the second stands on the first and further from the side wall.
  const record = palletRow('pal').pallet!
  record.items[1]!.placement = { ...record.items[1]!.placement, x: 0, y: 10, z: 20 }
  it.each([
    { view: 'top' as const, viewBox: '-5 -5 130 90', deck: { x: 0, y: 0, width: 120, height: 80 }, boxes: [[0, 0, 40, 30, 1], [0, 10, 40, 30, 2]] },
    { view: 'side' as const, viewBox: '-5 -5 130 160', deck: { x: 0, y: 135.6, width: 120, height: 14.4 }, boxes: [[0, 95.6, 40, 20, 2], [0, 115.6, 40, 20, 1]] },
  ])('$view view: lowest first from above, farthest first from the side', ({ view, viewBox, deck, boxes }) => {
    const d = pallet_drawing(record, view)
    expect(d.viewBox).toBe(viewBox)
    expect(d.deck).toEqual(deck)
    const rounded = d.boxes.map((b) => [b.x, b.y, b.width, b.height, b.step].map((v) => Math.round(v * 1000) / 1000))
    expect(rounded).toEqual(boxes)
    expect(d.boxes[0]!.title).toMatch(/^Carton · \d$/)
  })
})
