// The first sheet of an Excel workbook as rows of cell display texts. The spreadsheet library is
// large, so it is fetched only when a workbook is read, and only after the archive guard passed.
import { PlannerError } from '../core/messages'
import { MAX_TABLE_ROWS } from './cargoRows'
import { XLSX_NO_SHEETS, XLSX_TOO_LARGE } from './messages'
import { is_sheet_part, SheetBoundScanner } from './sheetBounds'
import { check_zip_directory, guard_workbook, read_zip_directory, visit_entry, WORKBOOK_BOUNDS, type ZipBounds } from './zipGuard'

export const MAX_SHEET_COLUMNS = 100

type ExcelModule = typeof import('exceljs')

export async function loadExcel(): Promise<ExcelModule> {
  const module = (await import('exceljs')) as ExcelModule & { default?: ExcelModule }
  // The browser build is a CommonJS bundle: its exports arrive as the default export.
  return module.default ?? module
}

/** Refuses a workbook any of whose sheets reaches past the row or column limit, reading only up to there. */
export async function check_sheet_bounds(bytes: Uint8Array, bounds: ZipBounds = WORKBOOK_BOUNDS, tooLarge: string = XLSX_TOO_LARGE): Promise<void> {
  const entries = read_zip_directory(bytes, bounds)
  check_zip_directory(entries, bounds)
  for (const entry of entries.filter((e) => is_sheet_part(e.name))) {
    const scanner = new SheetBoundScanner(MAX_TABLE_ROWS, MAX_SHEET_COLUMNS, tooLarge)
    const text = new TextDecoder()
    await visit_entry(bytes, entry, (chunk) => scanner.push(text.decode(chunk, { stream: true })), bounds)
    scanner.push(text.decode())
    scanner.finish()
  }
}

export async function read_xlsx_rows(bytes: Uint8Array): Promise<string[][]> {
  // The bound first: it stops at the first row past the limit, where the full guard would unpack everything.
  await check_sheet_bounds(bytes)
  await guard_workbook(bytes)
  const { Workbook } = await loadExcel()
  const workbook = new Workbook()
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer
  await workbook.xlsx.load(buffer)
  const sheet = workbook.worksheets[0]
  if (!sheet) throw new PlannerError(XLSX_NO_SHEETS)
  if (sheet.rowCount > MAX_TABLE_ROWS || sheet.columnCount > MAX_SHEET_COLUMNS) throw new PlannerError(XLSX_TOO_LARGE)
  const width = sheet.columnCount
  const rows: string[][] = []
  sheet.eachRow({ includeEmpty: false }, (row) => {
    const cells: string[] = []
    for (let c = 1; c <= width; c++) cells.push(row.getCell(c).text ?? '')
    rows.push(cells)
  })
  return rows
}
