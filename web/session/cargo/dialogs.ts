// The cargo room's dialog kinds: the cargo tab's dialogs and the start screen's table import.
import { new_cargo_row, type CargoRow, type Project } from '../../engine/core'

/** The dialogs of the cargo tab. */
export type CargoDialog =
  | { kind: 'cargo-form'; row: CargoRow; isNew: boolean }
  | { kind: 'cargo-order'; startId: string | null }
  | { kind: 'cargo-import' }
  | { kind: 'cargo-actions'; rowId: string }
  | { kind: 'cargo-delete'; rowId: string }
  | { kind: 'cargo-templates' }

/** The table import of the start screen, which makes the first project from the rows. */
export type FirstImportDialog = { kind: 'first-import' }

export const CARGO_DIALOGS: readonly CargoDialog['kind'][] = ['cargo-form', 'cargo-order', 'cargo-import', 'cargo-actions', 'cargo-delete', 'cargo-templates']

export function is_cargo_dialog(dialog: { kind: string }): dialog is CargoDialog {
  return (CARGO_DIALOGS as readonly string[]).includes(dialog.kind)
}

/** The cargo form on a stored row, or on a new row when no id is given; null for an unknown id. */
export function cargo_form_dialog(project: Project, rowId?: string): CargoDialog | null {
  if (rowId === undefined) return { kind: 'cargo-form', row: new_cargo_row(project.cargo.length), isNew: true }
  const row = project.cargo.find((r) => r.id === rowId)
  return row ? { kind: 'cargo-form', row, isNew: false } : null
}
