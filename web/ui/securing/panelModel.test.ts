import { describe, expect, it } from 'vitest'
import type { ExternalIdentifierBindings } from '../../engine/core/identifiers'
import { new_securing_case, new_securing_cases } from '../../engine/core/securingRecord'
import { at, planOf, project, row } from '../../tests/planner/fixtures'
import {
  can_add_case,
  can_assign_code,
  is_stale,
  listed_bindings,
  listed_cases,
  new_case_unit,
  new_code_unit,
  placed_units,
  with_binding,
  with_case,
} from './panelModel'

const a = row('a', { name: 'Crate', quantity: 3 })
const job = project([a], { equipment: { ...project([]).equipment, count: 2 } })
// a:1 and a:2 in vehicle 1, a:3 in vehicle 2; "gone:1" is not placed at all.
const plan = planOf(job, [at(a, 1, 0, 0, 0, 1), at(a, 2, 100, 0, 0, 2), at(a, 3, 0, 0, 0, 3, { container: 1 })])
const units = placed_units(job, plan)
const open = { editable: true, busy: false, saving: false }

describe('securing cases listed and offered', () => {
  const record = { ...new_securing_cases(), cases: [new_securing_case('a:1'), new_securing_case('a:3'), new_securing_case('gone:1')] }
  it.each([
    { name: 'the first vehicle lists its units and the unplaced ones', container: 0, want: ['a:1', 'gone:1'] },
    { name: 'the second vehicle lists only its own', container: 1, want: ['a:3'] },
  ])('$name', ({ container, want }) => expect(listed_cases(record, units, container).map((c) => c.unitId)).toEqual(want))

  it.each([
    { name: 'the selected unit of the shown vehicle', selected: 'a:2', container: 0, want: 'a:2' },
    { name: 'a selection in another vehicle falls back to the first unit', selected: 'a:3', container: 0, want: 'a:1' },
    { name: 'no selection', selected: null, container: 1, want: 'a:3' },
  ])('a new case is for $name', ({ selected, container, want }) => expect(new_case_unit(units, container, selected)).toBe(want))

  it.each([
    { name: 'an open panel with placed units', blocks: open, record, container: 0, want: true },
    { name: 'edits disabled', blocks: { ...open, editable: false }, record, container: 0, want: false },
    { name: 'a run busy', blocks: { ...open, busy: true }, record, container: 0, want: false },
    { name: 'a save running', blocks: { ...open, saving: true }, record, container: 0, want: false },
    { name: 'a vehicle without placed units', blocks: open, record, container: 2, want: false },
    { name: '500 cases', blocks: open, record: { ...record, cases: Array.from({ length: 500 }, () => new_securing_case('a:1')) }, container: 0, want: false },
  ])('adding a case: $name', ({ blocks, record, container, want }) => expect(can_add_case(blocks, record, units, container)).toBe(want))

  it('appends a new case and replaces an edited one in place', () => {
    const edited = { ...record.cases[1]!, name: 'Front' }
    expect(with_case(record, edited).cases.map((c) => c.name)).toEqual(['', 'Front', ''])
    expect(with_case(record, new_securing_case('a:2')).cases).toHaveLength(4)
  })
})

describe('unit codes listed and offered', () => {
  const SSCC = '106141411234567897'
  const record: ExternalIdentifierBindings = {
    version: 1,
    bindings: [
      { unitId: 'a:1', kind: 'sscc', value: SSCC },
      { unitId: 'a:3', kind: 'sscc', value: SSCC },
      { unitId: 'gone:1', kind: 'barcode', value: 'X' },
    ],
  }
  it('lists the vehicle units and the unplaced ones on every vehicle, with their warnings', () => {
    const summary = (container: number) => listed_bindings(record, units, container).map((b) => [b.binding.unitId, b.warnings])
    expect(summary(0)).toEqual([
      ['a:1', { orphan: false, duplicate: true }],
      ['gone:1', { orphan: true, duplicate: false }],
    ])
    expect(summary(1)).toEqual([
      ['a:3', { orphan: false, duplicate: true }],
      ['gone:1', { orphan: true, duplicate: false }],
    ])
  })

  it.each([
    { name: 'the selected unit without a code', selected: 'a:2', container: 0, want: 'a:2' },
    { name: 'the first uncoded unit when the selected one has a code', selected: 'a:1', container: 0, want: 'a:2' },
    { name: 'nobody when every unit has a code', selected: null, container: 1, want: undefined },
  ])('a new code is for $name', ({ selected, container, want }) => expect(new_code_unit(record, units, container, selected)).toBe(want))

  it.each([
    { name: 'a unit without a code', blocks: { ...open, editorOpen: false }, record, container: 0, want: true },
    { name: 'every unit of the vehicle coded', blocks: { ...open, editorOpen: false }, record, container: 1, want: false },
    { name: 'the editor open', blocks: { ...open, editorOpen: true }, record, container: 0, want: false },
    {
      name: '2,500 bindings',
      blocks: { ...open, editorOpen: false },
      record: { version: 1 as const, bindings: Array.from({ length: 2500 }, (_, i) => ({ unitId: `x:${i + 1}`, kind: 'barcode' as const, value: `C${i}` })) },
      container: 0,
      want: false,
    },
  ])('assigning: $name', ({ blocks, record, container, want }) => expect(can_assign_code(blocks, record, units, container)).toBe(want))

  it('replaces the code of a unit instead of adding a second binding', () => {
    expect(with_binding(record, { unitId: 'a:1', kind: 'barcode', value: 'NEW' }).bindings.map((b) => b.value)).toEqual(['NEW', SSCC, 'X'])
    expect(with_binding(undefined, { unitId: 'a:1', kind: 'barcode', value: 'NEW' })).toEqual({ version: 1, bindings: [{ unitId: 'a:1', kind: 'barcode', value: 'NEW' }] })
  })
})

it.each([
  { name: 'the same state', present: { expectedKey: 'k', projectId: 'p1', epoch: 1 }, want: false },
  { name: 'another state key', present: { expectedKey: 'k2', projectId: 'p1', epoch: 1 }, want: true },
  { name: 'another project', present: { expectedKey: 'k', projectId: 'p2', epoch: 1 }, want: true },
  { name: 'a restored workspace', present: { expectedKey: 'k', projectId: 'p1', epoch: 2 }, want: true },
])('a dialog is stale after $name', ({ present, want }) => expect(is_stale({ expectedKey: 'k', projectId: 'p1', epoch: 1 }, present)).toBe(want))
