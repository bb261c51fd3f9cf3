// The cargo tab of the active project, wired to the store: its rows, the list's search and filter, the
// open cargo dialog, the selection and the row shown in the plan.
import { stored_plan_status } from '../../session/calculation'
import { cargo_dialog_of } from '../../session/store/view'
import type { ExportFile } from '../../engine/io'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { CargoTab } from './CargoTab'

export interface CargoTabConnectorProps {
  /** Saves a finished file (the import's table template) through the page's file actions. */
  onDownload: (file: ExportFile) => void
  /** The first-run tracker: a first cargo row, and the cargo form or import closed. */
  onFirstCargo?: () => void
  onDialogClose?: () => void
}

export function CargoTabConnector({ onDownload, onFirstCargo, onDialogClose }: CargoTabConnectorProps) {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const experience = usePlanner((s) => s.experience.experience)
  const catalog = usePlanner((s) => s.workspace.catalog)
  const selectedRow = usePlanner((s) => s.view.selectedRow)
  const search = usePlanner((s) => s.view.search)
  const shapeFilter = usePlanner((s) => s.view.shapeFilter)
  const dialog = usePlanner((s) => cargo_dialog_of(s.view))
  const storageError = usePlanner((s) => s.storageError?.text ?? null)
  const undoDepth = usePlanner((s) => s.undo.past.length)
  const redoDepth = usePlanner((s) => s.undo.future.length)
  return (
    <CargoTab
      project={project}
      catalog={catalog}
      plan={stored_plan_status(project, plan) === 'current' ? plan : null}
      experience={experience}
      editsDisabled={!canEdit}
      canUndo={undoDepth > 0}
      canRedo={redoDepth > 0}
      onUndo={() => void store.undo()}
      onRedo={() => void store.redo()}
      selectedRowId={selectedRow}
      onSelectRow={store.select_row}
      onShowRowInPlan={store.show_row_in_plan}
      onEditProject={(patch) => store.edit_project(patch)}
      onPersistCatalog={(next) => store.persist_catalog(next)}
      onNotice={(text) => store.notify(text)}
      {...(onFirstCargo ? { onFirstCargo } : {})}
      {...(onDialogClose ? { onDialogClose } : {})}
      onOpenPallet={(rowId) => store.open_dialog({ kind: 'pallet-details', rowId })}
      onOpenDocumentImport={() => store.open_dialog({ kind: 'document-import' })}
      onDownload={onDownload}
      lastStorageError={storageError}
      search={search}
      shapeFilter={shapeFilter}
      onSearch={store.set_search}
      onShapeFilter={store.set_shape_filter}
      dialog={dialog}
      onDialog={(next) => (next ? store.open_dialog(next) : store.close_dialog())}
    />
  )
}
