// The cargo room: the cargo tab's commands over the store, with the first-run marks they set: a first
// row or a non-empty table committed, and the cargo form or the table import closed, or the AI document
// import opened from it.
import type { CargoRow, Project } from '../../engine/core/model'
import { cargo_commands } from './cargoCommands'
import type { CargoDialog } from './dialogs'

/** What the cargo commands read and ask of the store. */
export interface CargoCore {
  state(): { view: { selectedRow: string | null } }
  activeProject(): Project
  change: { workspace(): { catalog: readonly CargoRow[] } }
  pipeline: { edit_project(patch: Partial<Project>): Promise<boolean>; persist_catalog(catalog: CargoRow[]): Promise<boolean> }
  notify(text: string): void
  view: {
    open_dialog(dialog: CargoDialog | { kind: 'pallet-details'; rowId: string } | { kind: 'document-import' }): void
    close_dialog(): void
    select_row(rowId: string | null): void
    dialog_of(kind: 'cargo-form' | 'cargo-import'): CargoDialog | null
  }
  /** The first-run tracker, made before. */
  room(key: 'usage'): { cargo_added(): void; stop(): void }
}

export const cargoRoom = {
  key: 'cargo' as const,
  create: (core: CargoCore) => {
    const { view } = core
    const usage = core.room('usage')
    const commands = cargo_commands({
      project: core.activeProject,
      catalog: () => core.change.workspace().catalog,
      selected_row: () => core.state().view.selectedRow,
      edit_project: (patch) => core.pipeline.edit_project(patch),
      persist_catalog: (catalog) => core.pipeline.persist_catalog(catalog),
      notify: (text) => core.notify(text),
      select_row: (rowId) => view.select_row(rowId),
      open_dialog: (dialog) => view.open_dialog(dialog),
      close_dialog(): void {
        if (view.dialog_of('cargo-form') !== null || view.dialog_of('cargo-import') !== null) usage.stop()
        view.close_dialog()
      },
      open_pallet: (rowId) => view.open_dialog({ kind: 'pallet-details', rowId }),
      first_cargo: () => usage.cargo_added(),
    })
    return {
      ...commands,
      /** The table import's way to the AI document import, which the first-run tracker does not follow. */
      open_document_import(): void {
        usage.stop()
        view.open_dialog({ kind: 'document-import' })
      },
    }
  },
}
