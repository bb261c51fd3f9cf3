// The cargo table import's reading, run off the page's thread on the store's side: a workbook is read in a
// worker, a CSV file here. What was read counts only for the latest reading, in the workspace epoch it
// started in, while the same project is active; it is then checked against that project as it is now.

import type { TableFile } from '../../engine/io/cargoTable'
import { TABLE_READ_FAILED } from '../../engine/io/messages'
import type { CargoRow, Project } from '../../engine/core/model'
import { validate_project } from '../../engine/core/validate'
import { import_cargo_table_off_thread } from '../workers/tableReaderClient'

/** The first messages of a refused table, one a line. */
const SHOWN_PROBLEMS = 3

export interface TableImportState {
  reading: boolean
  /** The rows read and the file's name, once they passed the project check. */
  loaded: { name: string; rows: CargoRow[] } | null
  /** Source texts: why the table was refused, one a line. */
  errors: string[]
}

export const IDLE_TABLE_IMPORT: TableImportState = Object.freeze({ reading: false, loaded: null, errors: [] })

export interface TableImportHost {
  activeProject(): Project
  workspaceEpoch(): number
  state(): TableImportState
  publish(state: TableImportState): void
}

export type TableReader = (file: TableFile) => Promise<CargoRow[]>

const messageOf = (error: unknown) => (error instanceof Error && error.message ? error.message : TABLE_READ_FAILED)

export function create_table_import(host: TableImportHost, readTable: TableReader = import_cargo_table_off_thread) {
  let generation = 0
  const set = (patch: Partial<TableImportState>) => host.publish({ ...host.state(), ...patch })

  /** Reads a chosen or dropped file; a reading under way is not started twice. */
  async function read(file: TableFile): Promise<void> {
    if (host.state().reading) return
    const mine = ++generation
    const epoch = host.workspaceEpoch()
    const projectId = host.activeProject().id
    set({ reading: true, loaded: null, errors: [] })
    let rows: CargoRow[] | null = null
    let failure: unknown = null
    try {
      rows = await readTable(file)
    } catch (error) {
      failure = error
    }
    // A reading the dialog gave up on reports nothing; one whose project is gone ends without its rows.
    if (generation !== mine) return
    if (host.workspaceEpoch() !== epoch || host.activeProject().id !== projectId) return set({ reading: false })
    if (rows === null) return set({ reading: false, errors: [messageOf(failure)] })
    const problems = validate_project({ ...host.activeProject(), cargo: rows }).slice(0, SHOWN_PROBLEMS)
    set(problems.length > 0 ? { reading: false, errors: problems } : { reading: false, loaded: { name: file.name, rows } })
  }

  /** "Choose another file": the rows read go. */
  function clear(): void {
    set({ loaded: null })
  }

  /** A refusal of the rows when they are imported, shown where the reading's errors are. */
  function refuse(text: string): void {
    set({ errors: [text] })
  }

  /** The dialog closed: a reading under way is forgotten and nothing is kept. */
  function close(): void {
    generation++
    if (host.state() !== IDLE_TABLE_IMPORT) host.publish(IDLE_TABLE_IMPORT)
  }

  return { read, clear, refuse, close }
}
