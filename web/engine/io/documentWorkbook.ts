// A spreadsheet sent for extraction: every sheet becomes one page of tab-separated rows. The archive goes
// through the cargo table's guard first, under the document import's tighter bounds: the directory alone
// is not trusted, every entry is really inflated and stopped at its declared size before the library runs.

import { PlannerError } from '../core/messages'
import { MAX_TABLE_ROWS } from './cargoRows'
import { SHEET_TOO_LARGE, SPREADSHEET_TOO_MUCH_DATA, SPREADSHEET_UNREADABLE, TOO_MANY_SHEETS } from './documentTexts'
import type { ImportPage } from './importDocument'
import { check_sheet_bounds, loadExcel, MAX_SHEET_COLUMNS } from './xlsxRows'
import { guard_workbook, type ZipBounds } from './zipGuard'

export const MAX_DOCUMENT_SHEETS = 20

export const DOCUMENT_ZIP_BOUNDS: ZipBounds = {
  maxEntries: 2_000,
  maxUnpackedBytes: 25_000_000,
  damaged: SPREADSHEET_UNREADABLE,
  tooManyEntries: SPREADSHEET_TOO_MUCH_DATA,
  unpacksTooLarge: SPREADSHEET_TOO_MUCH_DATA,
  suspiciousCompression: SPREADSHEET_TOO_MUCH_DATA,
}

export async function read_workbook_pages(bytes: Uint8Array): Promise<ImportPage[]> {
  await check_sheet_bounds(bytes, DOCUMENT_ZIP_BOUNDS, SHEET_TOO_LARGE)
  await guard_workbook(bytes, DOCUMENT_ZIP_BOUNDS)
  const { Workbook } = await loadExcel()
  const workbook = new Workbook()
  try {
    await workbook.xlsx.load(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer)
  } catch {
    throw new PlannerError(SPREADSHEET_UNREADABLE)
  }
  const sheets = workbook.worksheets
  if (sheets.length === 0) throw new PlannerError(SPREADSHEET_UNREADABLE)
  if (sheets.length > MAX_DOCUMENT_SHEETS) throw new PlannerError(TOO_MANY_SHEETS)
  return sheets.map((sheet, index) => {
    if (sheet.rowCount > MAX_TABLE_ROWS || sheet.columnCount > MAX_SHEET_COLUMNS) throw new PlannerError(SHEET_TOO_LARGE)
    const rows: string[] = []
    sheet.eachRow({ includeEmpty: false }, (row) => {
      const cells: string[] = []
      for (let c = 1; c <= sheet.columnCount; c++) cells.push(row.getCell(c).text ?? '')
      rows.push(cells.join('\t'))
    })
    return { page: index + 1, text: [sheet.name, ...rows].join('\n') }
  })
}
