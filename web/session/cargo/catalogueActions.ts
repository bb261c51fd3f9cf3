// Catalogue changes shared by the cargo tab and the catalogue page.
import { MAX_CATALOG_ROWS } from '../../engine/core/limits'
import { fill } from '../../engine/core/messages'
import type { CargoRow } from '../../engine/core/model'
import { msg } from '../../engine/i18n/messages'
import { copy_row } from '../../engine/core/catalogueRows'

export function catalogue_full_notice(): string {
  return fill(msg('В каталоге может быть не более {p0} грузов'), MAX_CATALOG_ROWS)
}

/** The catalogue with a copy of the row appended, or null when it is full. */
export function add_template(catalog: readonly CargoRow[], row: CargoRow): CargoRow[] | null {
  if (catalog.length >= MAX_CATALOG_ROWS) return null
  return [...catalog, copy_row(row)]
}
