// The edits of the cargo list as plain functions: a copy of a row, a row swapped with its neighbour, the
// rows in a new order. The cargo commands commit their results.
import type { CargoRow } from '../../engine/core/model'
import { copy_row } from '../../engine/core/catalogueRows'

/** Appended to a copied row's name in every interface language: it is stored text. */
export const COPY_SUFFIX = ' (копия)'

export function copied_row(row: CargoRow): CargoRow {
  return copy_row(row, row.name + COPY_SUFFIX)
}

/** Rows with the one at `index` swapped with its neighbour; null at either end. */
export function swap_rows(rows: readonly CargoRow[], index: number, direction: -1 | 1): CargoRow[] | null {
  const other = index + direction
  if (index < 0 || index >= rows.length || other < 0 || other >= rows.length) return null
  const next = [...rows]
  ;[next[index], next[other]] = [next[other]!, next[index]!]
  return next
}

/** The rows in the given id order, or null unless the ids are exactly the rows' ids. */
export function reorder_rows(rows: readonly CargoRow[], ids: readonly string[]): CargoRow[] | null {
  if (ids.length !== rows.length || new Set(ids).size !== ids.length) return null
  const byId = new Map(rows.map((r) => [r.id, r]))
  const next: CargoRow[] = []
  for (const id of ids) {
    const row = byId.get(id)
    if (!row) return null
    next.push(row)
  }
  return next
}
