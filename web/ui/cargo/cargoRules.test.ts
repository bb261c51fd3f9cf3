import { describe, expect, it } from 'vitest'
import type { CargoRow } from '../../engine/core/model'
import { new_cargo_row } from '../../engine/core/records'
import { palletRow, project, row as fixtureRow } from '../../tests/planner/fixtures'
import { project_figures } from '../planner/projectFigures'
import { apply_kind, finished_row, has_placement_rules, row_draft_acceptable, row_totals } from './cargoRules'

const row = (patch: Partial<CargoRow> = {}): CargoRow => ({ ...new_cargo_row(0), name: 'Crate', ...patch })

describe('the cargo form rules', () => {
  it.each([
    { name: 'a plain box', patch: {}, want: true },
    { name: 'a blank name', patch: { name: '   ' }, want: false },
    { name: 'a zero length', patch: { length: 0 }, want: false },
    { name: 'an emptied width', patch: { width: Number.NaN }, want: false },
    { name: 'no units', patch: { quantity: 0 }, want: false },
    { name: '2,500 units', patch: { quantity: 2500 }, want: true },
    { name: '2,501 units', patch: { quantity: 2501 }, want: false },
    { name: 'a part unit', patch: { quantity: 1.5 }, want: false },
    { name: 'an unknown weight', patch: { weight: null }, want: true },
    { name: 'a negative weight', patch: { weight: -1 }, want: false },
  ])('a draft with $name may be saved: $want', ({ patch, want }) => expect(row_draft_acceptable(row(patch))).toBe(want))

  it.each([
    { name: 'the defaults', patch: {}, want: false },
    { name: 'floor only', patch: { floorOnly: true }, want: true },
    { name: 'nothing on top', patch: { stackable: false }, want: true },
    { name: 'a box turning in three planes', patch: { rotation: 'all', upright: false }, want: true },
    { name: 'a weight allowed on top', patch: { maxTopLoad: 0 }, want: true },
    { name: 'an unloading queue', patch: { unloadOrder: 2 }, want: true },
    { name: 'a centre of gravity', patch: { massCenter: { x: 1, y: 1, z: 1 } }, want: true },
    { name: 'a support area', patch: { bearingArea: 100 }, want: true },
  ] as { name: string; patch: Partial<CargoRow>; want: boolean }[])('a row with $name carries placement rules: $want', ({ patch, want }) =>
    expect(has_placement_rules(row(patch))).toBe(want),
  )

  it('a bucket takes its diameter as width and stands upright; a roll may turn in every plane; a box drops the kind', () => {
    const bucket = apply_kind(row({ length: 58, width: 40 }), 'bucket')
    expect(bucket).toMatchObject({ shape: 'cylinder', cylinderKind: 'bucket', width: 58, rotation: 'horizontal', upright: true })
    expect(apply_kind(bucket, 'roll')).toMatchObject({ shape: 'cylinder', cylinderKind: 'roll', rotation: 'all', upright: false })
    const box = apply_kind(bucket, 'box')
    expect(box.shape).toBe('box')
    expect('cylinderKind' in box).toBe(false)
  })

  it('hands a row over with its name trimmed and a cylinder as wide as it is long', () => {
    expect(finished_row(row({ name: '  Drum ', shape: 'cylinder', cylinderKind: 'roll', length: 30, width: 10 }))).toMatchObject({ name: 'Drum', width: 30 })
  })

  it('hands a typed name over on one line and a note with its line breaks, both without control characters or overrides, and refuses a name that is nothing else', () => {
    expect(finished_row(row({ name: '\u202eCrate\u0000 A\u001b\u2028B' })).name).toBe('Crate A B')
    expect(finished_row(row({ note: 'Side\u202e up\u0000\nkeep dry\u2069' })).note).toBe('Side up\nkeep dry')
    expect(row_draft_acceptable(row({ name: '\u0000\u202e' }))).toBe(false)
  })
})

describe('the cargo footer', () => {
  it.each([
    { name: 'no rows', rows: [], want: 0 },
    { name: 'two rows of 3 and 4 units', rows: [fixtureRow('a', { quantity: 3 }), fixtureRow('b', { quantity: 4 })], want: 7 },
    { name: 'pallets of 6 and 8 cartons beside 4 crates', rows: [palletRow('p1', 6, 1), palletRow('p2', 8, 2), fixtureRow('k', { quantity: 4 })], want: 6 },
  ] as { name: string; rows: CargoRow[]; want: number }[])('counts $want places for $name, as the headline does', ({ rows, want }) => {
    expect(row_totals(rows).units).toBe(want)
    expect(project_figures(project(rows), undefined).units).toBe(want)
  })
})
