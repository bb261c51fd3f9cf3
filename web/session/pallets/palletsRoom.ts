// The pallets room: the pallet calculation the planner dialog starts, and the pallet rows it commits. A
// change of the active project ends a calculation or a result made for the project as it was, and the
// details of a pallet row close once an adopted change (a deletion, an undo) took the row away.
import type { LanguageCode, Project } from '../../engine/core'
import { follow_active_project } from '../shared/activeProject'
import type { ChangeHost } from '../shared/changeHost'
import type { RunWorker } from '../workers/runWorker'
import { create_pallet_edits } from './palletEdits'
import { create_pallet_runs, IDLE_PALLET_RUN, type PalletRunHost } from './palletRuns'
import type { PalletsDialog } from './dialogs'

type PalletDetailsDialog = Extract<PalletsDialog, { kind: 'pallet-details' }>

/** What the pallets read and ask of the store. */
export interface PalletsCore {
  deps: { language: { current(): LanguageCode }; dialogWorkers?: { pallets?: () => RunWorker } }
  slice(key: 'pallets'): Pick<PalletRunHost, 'state' | 'publish'>
  subscribe(listener: () => void): () => void
  activeProject(): Project
  change: ChangeHost
  pipeline: { edit_project(patch: Partial<Project>): Promise<boolean> }
  view: { dialog_of(kind: 'pallet-details'): PalletDetailsDialog | null; close_dialog_of(kind: 'pallet-details'): void }
}

export const palletsRoom = {
  key: 'pallets' as const,
  initial: IDLE_PALLET_RUN,
  create: (core: PalletsCore) => {
    const { change, deps } = core
    const runs = create_pallet_runs(
      { ...core.slice('pallets'), activeProject: core.activeProject, workspaceEpoch: change.workspaceEpoch, language: () => deps.language.current() },
      deps.dialogWorkers?.pallets,
    )
    follow_active_project(core.subscribe, core.activeProject, runs.project_changed)
    return {
      ...runs,
      ...create_pallet_edits({ ...change, edit_project: (patch) => core.pipeline.edit_project(patch) }),
      /** Follows every adopted workspace: the details of a pallet row that is no longer there close. */
      close_gone_details(): void {
        const details = core.view.dialog_of('pallet-details')
        if (details === null) return
        if (!core.activeProject().cargo.some((row) => row.id === details.rowId && row.pallet !== undefined)) core.view.close_dialog_of('pallet-details')
      },
    }
  },
}
