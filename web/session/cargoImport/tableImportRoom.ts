// The table import's room: the reading of a cargo table the import dialogs start.
import type { Project } from '../../engine/core/model'
import { create_table_import, IDLE_TABLE_IMPORT, type TableImportHost, type TableReader } from './tableImportRun'

/** What the table reading reads of the store. */
export interface TableImportCore {
  deps: { dialogWorkers?: { readTable?: TableReader } }
  state(): { workspaceEpoch: number }
  slice(key: 'tableImport'): Pick<TableImportHost, 'state' | 'publish'>
  activeProject(): Project
}

export const tableImportRoom = {
  key: 'tableImport' as const,
  initial: IDLE_TABLE_IMPORT,
  create: (core: TableImportCore) =>
    create_table_import({ ...core.slice('tableImport'), activeProject: core.activeProject, workspaceEpoch: () => core.state().workspaceEpoch }, core.deps.dialogWorkers?.readTable),
}
