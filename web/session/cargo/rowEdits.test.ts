import { describe, expect, it } from 'vitest'
import { new_cargo_row } from '../../engine/core/records'
import { copied_row, reorder_rows, swap_rows } from './rowEdits'

const rows = ['a', 'b', 'c'].map((id, i) => ({ ...new_cargo_row(i), id, name: id.toUpperCase() }))
const ids = (list: { id: string }[] | null) => list?.map((r) => r.id) ?? null

describe('the cargo list edits', () => {
  it.each([
    { name: 'the first row up does nothing', index: 0, direction: -1 as const, want: null },
    { name: 'the first row down swaps it with the second', index: 0, direction: 1 as const, want: ['b', 'a', 'c'] },
    { name: 'the last row down does nothing', index: 2, direction: 1 as const, want: null },
    { name: 'a row not in the list does nothing', index: -1, direction: 1 as const, want: null },
  ])('$name', ({ index, direction, want }) => expect(ids(swap_rows(rows, index, direction))).toEqual(want))

  it.each([
    { name: 'the same ids in another order', order: ['c', 'a', 'b'], want: ['c', 'a', 'b'] },
    { name: 'a missing id', order: ['c', 'a'], want: null },
    { name: 'a repeated id', order: ['a', 'a', 'b'], want: null },
    { name: 'an unknown id', order: ['a', 'b', 'x'], want: null },
  ])('reorders by $name: $want', ({ order, want }) => expect(ids(reorder_rows(rows, order))).toEqual(want))

  it('names a copy with the stored suffix and gives it its own id', () => {
    const copy = copied_row(rows[0]!)
    expect(copy.name).toBe('A (копия)')
    expect(copy.id).not.toBe('a')
  })
})
