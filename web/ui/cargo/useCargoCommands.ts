// The cargo commands over the store for the cargo tab and its dialogs: one set of deps, so the list and
// the dialogs open, save and close rows the same way.
import { cargo_commands } from '../../session/cargo/cargoCommands'
import type { CargoDialog } from '../../session/store/view'
import { useActiveProject } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'

export interface CargoDialogMarks {
  /** A first cargo row was added (the first-run tracker). */
  onFirstCargo?: (() => void) | undefined
  /** The cargo form or the import dialog was closed. */
  onDialogClose?: (() => void) | undefined
}

export function useCargoCommands(dialog: CargoDialog | null, marks: CargoDialogMarks = {}) {
  const store = usePlannerStore()
  const project = useActiveProject()
  const catalog = usePlanner((s) => s.workspace.catalog)
  const selectedRowId = usePlanner((s) => s.view.selectedRow)
  const onDialog = (next: CargoDialog | null) => (next ? store.open_dialog(next) : store.close_dialog())
  const commands = cargo_commands({
    project,
    catalog,
    dialog,
    selectedRowId,
    onEditProject: (patch) => store.edit_project(patch),
    onPersistCatalog: (next) => store.persist_catalog(next),
    onNotice: (text) => store.notify(text),
    onSelectRow: store.select_row,
    onDialog,
    onOpenPallet: (rowId) => store.open_dialog({ kind: 'pallet-details', rowId }),
    onFirstCargo: marks.onFirstCargo,
    onDialogClose: marks.onDialogClose,
  })
  return { ...commands, onDialog }
}
