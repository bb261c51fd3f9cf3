// The cargo tab's dialogs wired to the store: the cargo form, the order, the table import, one row's
// actions, the question before deleting it and the template picker. They belong to the cargo tab, so they
// show while the tab is on screen; one left open while another page shows comes back with the tab.
import type { CargoRow } from '../../engine/core/model'
import type { PlannerState } from '../../session/store/store'
import { cargo_dialog_of, type CargoDialog } from '../../session/store/view'
import { UnitSystemProvider } from '../kit/measurements'
import { useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { useProjectFiles } from '../kit/useProjectFiles'
import { CargoForm } from './CargoForm'
import { ImportDialog } from './ImportDialog'
import { OrderDialog } from './OrderDialog'
import { DeleteRowDialog, RowActionsDialog, TemplatePicker } from './RowDialogs'
import { useCargoCommands } from './useCargoCommands'
import './cargo.css'


function cargoTabShown(s: PlannerState): boolean {
  const planner = (s.preferences.page ?? 'planner') === 'planner' && (s.preferences.tab ?? 'cargo') === 'cargo'
  return planner && s.recovery.loaded && s.experience.settled && !s.experience.firstRun
}

export function CargoDialogsConnector() {
  const shown = usePlanner(cargoTabShown)
  const dialog = usePlanner((s) => cargo_dialog_of(s.view))
  return shown && dialog ? <CargoDialogs dialog={dialog} /> : null
}

function CargoDialogs({ dialog }: { dialog: CargoDialog }) {
  const store = usePlannerStore()
  const project = useActiveProject()
  const editsDisabled = !useCanEdit()
  const experience = usePlanner((s) => s.experience.experience)
  const catalog = usePlanner((s) => s.workspace.catalog)
  const storageError = usePlanner((s) => s.storageError?.text ?? null)
  const files = useProjectFiles()
  const commands = useCargoCommands()
  const { close, onDialog } = commands
  const rows = project.cargo
  const rowOf = (id: string): CargoRow | undefined => rows.find((r) => r.id === id)
  const body = () => {
    switch (dialog.kind) {
      case 'cargo-form':
        return <CargoForm key={dialog.row.id} initial={dialog.row} isNew={dialog.isNew} presentation={experience} disabled={editsDisabled} onSave={commands.save_row} onClose={close} />
      case 'cargo-order':
        return <OrderDialog rows={rows} startId={dialog.startId} lastStorageError={storageError} disabled={editsDisabled} onSave={commands.save_order} onClose={close} />
      case 'cargo-import':
        return (
          <ImportDialog
            project={project}
            disabled={editsDisabled}
            onImport={commands.import_rows}
            onClose={close}
            onOpenDocumentImport={() => store.cargo.open_document_import()}
            onDownloadTemplate={files.download}
          />
        )
      case 'cargo-actions': {
        const row = rowOf(dialog.rowId)
        return row ? <RowActionsDialog row={row} rows={rows} editsDisabled={editsDisabled} commands={commands} onDialog={onDialog} /> : null
      }
      case 'cargo-delete': {
        const row = rowOf(dialog.rowId)
        return row ? <DeleteRowDialog row={row} editsDisabled={editsDisabled} commands={commands} /> : null
      }
      case 'cargo-templates':
        return <TemplatePicker catalog={catalog} onClose={close} onDialog={onDialog} />
    }
  }
  return <UnitSystemProvider system={project.unitSystem ?? 'metric'}>{body()}</UnitSystemProvider>
}
