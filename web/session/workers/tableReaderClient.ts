// The page's side of the table reader: a cargo table import whose workbook is read in a worker.
import { import_cargo_table, type TableFile } from '../../engine/io/cargoTable'
import { TABLE_READ_FAILED } from '../../engine/io/messages'
import { PlannerError } from '../../engine/core/messages'
import type { CargoRow } from '../../engine/core/model'
import type { WorkbookReply } from './tableReaderService'

/** The first sheet's rows, read by a fresh worker that is ended after its reply. */
export function read_xlsx_rows_in_worker(bytes: Uint8Array): Promise<string[][]> {
  const worker = new Worker(new URL('./tableReader.worker.ts', import.meta.url), { type: 'module', name: 'tableReader.worker' })
  return new Promise<string[][]>((resolve, reject) => {
    worker.onmessage = (event: MessageEvent<WorkbookReply>) => {
      const reply = event.data
      if ('rows' in reply && Array.isArray(reply.rows)) resolve(reply.rows)
      else reject(new PlannerError('error' in reply && typeof reply.error === 'string' ? reply.error : TABLE_READ_FAILED))
    }
    worker.onerror = () => reject(new PlannerError(TABLE_READ_FAILED))
    worker.postMessage(bytes, [bytes.buffer])
  }).finally(() => worker.terminate())
}

/** The cargo table import of the page: CSV on this thread (it is bounded by size), workbooks in a worker. */
export function import_cargo_table_off_thread(file: TableFile): Promise<CargoRow[]> {
  return import_cargo_table(file, { readXlsxRows: read_xlsx_rows_in_worker })
}
