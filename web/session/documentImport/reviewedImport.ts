// What an applied import review changes: the project's cargo list with the taken rows after its own, and
// the catalogue with the rows the person chose to save there. Both are committed together.
import type { CargoRow, Project } from '../../engine/core/model'
import { cargo_row_of, taken_rows, type ImportPreview, type ReviewDecision } from '../../engine/io/importReview'
import { add_project_rows, copy_row } from '../../engine/core/catalogueRows'

export type ReviewedImport =
  | {
      cargo: CargoRow[]
      /** The catalogue with the saved rows, or null when it does not change. */
      catalog: CargoRow[] | null
    }
  | { catalogueFull: true }

export function reviewed_import(
  preview: ImportPreview,
  decisions: Readonly<Record<string, ReviewDecision>>,
  project: Project,
  catalog: readonly CargoRow[],
): ReviewedImport {
  const packages = new Map(catalog.map((row) => [row.id, row]))
  const added: CargoRow[] = []
  const toCatalog: CargoRow[] = []
  for (const { row, decision } of taken_rows(preview, decisions)) {
    const { choice } = decision
    if (typeof choice === 'object') {
      const source = packages.get(choice.packageId)
      // The preview was checked against this catalogue, so the package is there; a row is never guessed.
      if (!source) continue
      added.push({ ...copy_row(source), quantity: row.item.quantity! })
      continue
    }
    const made = cargo_row_of(row.item, decision.rules, project.cargo.length + added.length)
    added.push(made)
    if (choice === 'new-catalog') toCatalog.push(made)
  }
  const saved = add_project_rows(catalog, toCatalog)
  if (saved.overflow > 0) return { catalogueFull: true }
  return { cargo: [...project.cargo, ...added], catalog: saved.added > 0 ? saved.catalog : null }
}
