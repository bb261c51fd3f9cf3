// The review of an import draft before anything reaches the project: one decision per draft row, the
// rows a person accepts turned into cargo rows, and a check that the project and catalogue are still the
// ones the draft was reviewed against, so an import never lands on a project it was not made for.
import { new_cargo_row } from '../core/records'
import type { CargoRow, Project } from '../core/model'
import type { ImportDraft, ImportDraftItem } from './importDraft'

export type ReviewDecision = 'accept' | 'skip'

export interface ReviewRow {
  item: ImportDraftItem
  /** The row has a name, all three sizes and a quantity: only then can it become a cargo row. */
  complete: boolean
  /** Some quotation of the row could not be checked against the document. */
  unverified: boolean
}

export interface ImportPreview {
  projectId: string
  /** The cargo list and catalogue the preview was built against. */
  baseKey: string
  rows: ReviewRow[]
}

const baseKeyOf = (project: Project, catalog: readonly CargoRow[]) => JSON.stringify([project.id, project.cargo, catalog])

const completeItem = (item: ImportDraftItem) =>
  item.name.trim() !== '' && item.length !== null && item.width !== null && item.height !== null && item.quantity !== null

export function build_import_preview(draft: ImportDraft, project: Project, catalog: readonly CargoRow[]): ImportPreview {
  return {
    projectId: project.id,
    baseKey: baseKeyOf(project, catalog),
    rows: draft.items.map((item) => ({ item, complete: completeItem(item), unverified: item.sources.some((s) => !s.verified) })),
  }
}

/** A complete row starts accepted; an incomplete one can only be skipped. */
export function initial_decisions(preview: ImportPreview): Record<string, ReviewDecision> {
  return Object.fromEntries(preview.rows.map((row) => [row.item.key, row.complete ? 'accept' : 'skip']))
}

export function preview_matches(preview: ImportPreview, project: Project, catalog: readonly CargoRow[]): boolean {
  return preview.projectId === project.id && preview.baseKey === baseKeyOf(project, catalog)
}

function cargoRowOf(item: ImportDraftItem, position: number): CargoRow {
  const fresh = new_cargo_row(position)
  const length = item.length!
  return {
    ...fresh,
    name: item.name.trim(),
    length,
    width: item.shape === 'cylinder' ? length : item.width!,
    height: item.height!,
    quantity: item.quantity!,
    weight: item.weight,
    shape: item.shape,
    // A rule the document does not state keeps the new-row default; the review asked the person to check it.
    upright: item.upright ?? fresh.upright,
    stackable: item.stackable ?? fresh.stackable,
    floorOnly: item.floorOnly ?? fresh.floorOnly,
    note: item.note,
    ...(item.maxTopLoad !== null ? { maxTopLoad: item.maxTopLoad } : {}),
  }
}

/** The project's cargo list with the accepted rows added after its own, in draft order. */
export function reviewed_cargo(preview: ImportPreview, decisions: Readonly<Record<string, ReviewDecision>>, project: Project): CargoRow[] {
  const accepted = preview.rows.filter((row) => row.complete && decisions[row.item.key] === 'accept')
  return [...project.cargo, ...accepted.map((row, i) => cargoRowOf(row.item, project.cargo.length + i))]
}
