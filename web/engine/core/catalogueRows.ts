// Copying cargo rows and adding them to the catalogue: shared by the cargo screens and the reviewed
// document import, which saves chosen rows to the catalogue as it adds them to the project.
import { MAX_CATALOG_ROWS } from './limits'
import type { CargoRow } from './model'
import { new_id } from './records'

/** A deep copy under a new id; pallet records are never copied this way. */
export function copy_row(row: CargoRow, name = row.name): CargoRow {
  return { ...structuredClone(row), id: new_id(), name }
}

export function template_identity(row: Pick<CargoRow, 'name' | 'length' | 'width' | 'height' | 'shape'>): string {
  return JSON.stringify([row.name, row.length, row.width, row.height, row.shape])
}

export interface CatalogueAddition {
  readonly catalog: CargoRow[]
  readonly added: number
  /** Rows left out because the catalogue is full. */
  readonly overflow: number
}

/** The catalogue with copies of the project's non-pallet rows not yet in it, each once, up to the catalogue's size. */
export function add_project_rows(catalog: readonly CargoRow[], rows: readonly CargoRow[]): CatalogueAddition {
  const known = new Set(catalog.map(template_identity))
  const next = [...catalog]
  let added = 0
  let overflow = 0
  for (const row of rows) {
    if (row.pallet) continue
    const identity = template_identity(row)
    if (known.has(identity)) continue
    known.add(identity)
    if (next.length >= MAX_CATALOG_ROWS) {
      overflow++
      continue
    }
    next.push(copy_row(row))
    added++
  }
  return { catalog: next, added, overflow }
}
