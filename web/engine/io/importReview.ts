// The review of an import draft before anything reaches the project: one decision per draft row, the
// rows a person accepts turned into cargo rows, and a check that the project and catalogue are still the
// ones the draft was reviewed against, so an import never lands on a project it was not made for.
import { new_cargo_row } from '../core/records'
import { clean_name, printable_text } from '../core/textRules'
import type { CargoRow, Project } from '../core/model'
import type { ImportDraft, ImportDraftItem } from './importDraft'

/** What a row becomes: a copy of a catalogue package, a new row (also saved to the catalogue), or nothing. */
export type ReviewChoice = { packageId: string } | 'new' | 'new-catalog' | 'skip'

export type RuleName = 'upright' | 'stackable' | 'floorOnly'
export type RowRules = Record<RuleName, boolean>

export interface ReviewDecision {
  choice: ReviewChoice
  /** The handling rules of a new row: the document's where it states them, else the person's. */
  rules: RowRules
}

export interface ReviewRow {
  item: ImportDraftItem
  /** The row has a name, all three sizes and a quantity: only then can it become a cargo row. */
  complete: boolean
  /** Some quotation of the row could not be checked against the document. */
  unverified: boolean
  /** The catalogue rows the draft suggests for this row, in its order; ids not in the catalogue left out. */
  suggested: CargoRow[]
  /** The rules the document left open, for the person to set. */
  openRules: RuleName[]
}

export interface ImportPreview {
  projectId: string
  /** The cargo list and catalogue the preview was built against. */
  baseKey: string
  rows: ReviewRow[]
}

const RULES: readonly RuleName[] = ['upright', 'stackable', 'floorOnly']
// A rule the document does not state starts at its cautious value: kept upright, nothing on top, not held
// to the floor. The row's warning asks the person to check them.
const CAUTIOUS_RULES: RowRules = { upright: true, stackable: false, floorOnly: false }

const baseKeyOf = (project: Project, catalog: readonly CargoRow[]) => JSON.stringify([project.id, project.cargo, catalog])

const completeItem = (item: ImportDraftItem) =>
  item.name.trim() !== '' && item.length !== null && item.width !== null && item.height !== null && item.quantity !== null

export function build_import_preview(draft: ImportDraft, project: Project, catalog: readonly CargoRow[]): ImportPreview {
  const packages = new Map(catalog.map((row) => [row.id, row]))
  return {
    projectId: project.id,
    baseKey: baseKeyOf(project, catalog),
    rows: draft.items.map((item) => ({
      item,
      complete: completeItem(item),
      unverified: item.sources.some((s) => !s.verified),
      suggested: item.suggestions.flatMap((s) => packages.get(s.packageId) ?? []),
      openRules: RULES.filter((rule) => item[rule] === null),
    })),
  }
}

/** A complete row starts as a new row with the cautious value of each open rule; an incomplete one can only be skipped. */
export function initial_decisions(preview: ImportPreview): Record<string, ReviewDecision> {
  return Object.fromEntries(
    preview.rows.map(({ item, complete }) => {
      const rules = Object.fromEntries(RULES.map((rule) => [rule, item[rule] ?? CAUTIOUS_RULES[rule]])) as RowRules
      return [item.key, { choice: complete ? 'new' : 'skip', rules }]
    }),
  )
}

export function preview_matches(preview: ImportPreview, project: Project, catalog: readonly CargoRow[]): boolean {
  return preview.projectId === project.id && preview.baseKey === baseKeyOf(project, catalog)
}

/** The new cargo row a complete draft row becomes, with the rules decided for it. */
export function cargo_row_of(item: ImportDraftItem, rules: RowRules, position: number): CargoRow {
  const fresh = new_cargo_row(position)
  const length = item.length!
  return {
    ...fresh,
    name: clean_name(item.name),
    length,
    width: item.shape === 'cylinder' ? length : item.width!,
    height: item.height!,
    quantity: item.quantity!,
    weight: item.weight,
    shape: item.shape,
    ...rules,
    note: printable_text(item.note),
    ...(item.maxTopLoad !== null ? { maxTopLoad: item.maxTopLoad } : {}),
  }
}

/** The rows that reach the project, in draft order: a skipped or incomplete row never does. */
export function taken_rows(preview: ImportPreview, decisions: Readonly<Record<string, ReviewDecision>>): { row: ReviewRow; decision: ReviewDecision }[] {
  return preview.rows.flatMap((row) => {
    const decision = decisions[row.item.key]
    return row.complete && decision && decision.choice !== 'skip' ? [{ row, decision }] : []
  })
}
