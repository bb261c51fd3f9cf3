// The first sheet of an Excel workbook as rows of cell display texts. The spreadsheet library is
// large, so it is fetched only when a workbook is read, and only after the archive guard passed.
import { PlannerError } from '../core/messages'
import { MAX_TABLE_ROWS } from './cargoRows'
import { XLSX_NO_SHEETS, XLSX_TOO_LARGE } from './messages'
import { guard_workbook } from './zipGuard'

export const MAX_SHEET_COLUMNS = 100

type ExcelModule = typeof import('exceljs')

async function loadExcel(): Promise<ExcelModule> {
  const module = (await import('exceljs')) as ExcelModule & { default?: ExcelModule }
  // The browser build is a CommonJS bundle: its exports arrive as the default export.
  return module.default ?? module
}

/** Starts fetching the spreadsheet library, so that a workbook picked soon after reads without the wait. */
export function preload_xlsx_reader(): void {
  void loadExcel().catch(() => undefined)
}

export async function read_xlsx_rows(bytes: Uint8Array): Promise<string[][]> {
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
