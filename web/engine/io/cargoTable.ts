// Reading a cargo table file the user picked or dropped: size and type first, then its rows.
import { PlannerError } from '../core/messages'
import type { CargoRow } from '../core/model'
import { SharedLimits } from '../limits/sharedLimits'
import { decode_csv, parse_csv } from './cargoCsv'
import { rows_to_cargo } from './cargoRows'
import { precheck_zip_file } from './zipGuard'
import { TABLE_READ_FAILED, TABLE_TOO_BIG_BYTES, TABLE_TYPE_UNSUPPORTED } from './messages'

/** What the import needs of a picked or dropped file. */
export interface TableFile {
  readonly name: string
  readonly size: number
  slice(start?: number, end?: number): Blob
  arrayBuffer(): Promise<ArrayBuffer>
  text(): Promise<string>
}

/** How a workbook's bytes become rows; the page reads them in a worker, tests and benchmarks in place. */
export interface TableReaders {
  readXlsxRows?(bytes: Uint8Array): Promise<string[][]>
}

export async function import_cargo_table(file: TableFile, readers: TableReaders = {}): Promise<CargoRow[]> {
  try {
    return await readCargoTable(file, readers)
  } catch (error) {
    // A file the web view cannot read (a FIFO, a link to a device, one removed after the pick) fails
    // in the engine's own words; the user is told the import's.
    if (error instanceof PlannerError) throw error
    throw new PlannerError(TABLE_READ_FAILED)
  }
}

async function readCargoTable(file: TableFile, readers: TableReaders): Promise<CargoRow[]> {
  if (file.size > SharedLimits.cargoTableBytes) throw new PlannerError(TABLE_TOO_BIG_BYTES)
  const name = file.name.toLowerCase()
  if (name.endsWith('.xlsx')) {
    await precheck_zip_file(file)
    const read = readers.readXlsxRows ?? (await import('./xlsxRows')).read_xlsx_rows
    return rows_to_cargo(await read(new Uint8Array(await file.arrayBuffer())))
  }
  if (name.endsWith('.csv')) return rows_to_cargo(parse_csv(decode_csv(new Uint8Array(await file.arrayBuffer()))))
  throw new PlannerError(TABLE_TYPE_UNSUPPORTED)
}
