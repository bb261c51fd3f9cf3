import ExcelJS from 'exceljs'
import { constants, deflateRawSync } from 'node:zlib'
import { describe, expect, it } from 'vitest'
import { zipArchive, type FixtureEntry } from '../../tests/support/zip_fixture'
import { SheetBoundScanner } from './sheetBounds'
import { check_sheet_bounds, read_xlsx_rows } from './xlsxRows'

const TOO_LARGE = 'Таблица слишком большая (до 500 строк и 100 столбцов)'

/** Runs the scanner over the text cut into pieces of `piece` characters. */
function scan(xml: string, piece = 7): void {
  const scanner = new SheetBoundScanner(501, 100)
  for (let at = 0; at < xml.length; at += piece) scanner.push(xml.slice(at, at + piece))
  scanner.finish()
}

const rows = (count: number, first = 1) => Array.from({ length: count }, (_, i) => `<row r="${first + i}" spans="1:1"><c r="A${first + i}" t="s"><v>0</v></c></row>`).join('')

describe('SheetBoundScanner', () => {
  it.each([
    { name: '501 rows', xml: rows(501), refused: false },
    { name: 'row 502', xml: rows(1, 502), refused: true },
    { name: 'column CV (100)', xml: '<row r="1"><c r="CV1"><v>1</v></c></row>', refused: false },
    { name: 'column CW (101)', xml: '<row r="1"><c r="CW1"><v>1</v></c></row>', refused: true },
    { name: 'rows without references, counted', xml: '<row><c><v>1</v></c></row>'.repeat(502), refused: true },
    { name: 'cells without references, counted', xml: `<row r="1">${'<c><v>1</v></c>'.repeat(101)}</row>`, refused: true },
    { name: 'prefixed tags', xml: '<x:row r="900"><x:c r="A900"/></x:row>', refused: true },
    { name: 'column widths are not cells', xml: '<cols><col min="1" max="16384"/></cols>' + rows(3), refused: false },
  ])('$name', ({ xml, refused }) => {
    for (const piece of [1, 7, 100_000]) {
      if (refused) expect(() => scan(xml, piece)).toThrow(TOO_LARGE)
      else expect(() => scan(xml, piece)).not.toThrow()
    }
  })
})

function sheetPart(xml: string, finish = true): FixtureEntry {
  const data = new TextEncoder().encode(xml)
  const packed = deflateRawSync(data, finish ? {} : { finishFlush: constants.Z_SYNC_FLUSH })
  return { name: 'xl/worksheets/sheet1.xml', packed, method: 8, declaredSize: data.length }
}

describe('check_sheet_bounds', () => {
  it('refuses a long sheet at the first row past the limit, never unpacking the rest', async () => {
    // What follows row 600 is not even valid deflate data: reading it would fail as a damaged file, so
    // "too large" proves the check stopped early.
    const head = sheetPart(`<worksheet><sheetData>${rows(600)}`, false)
    const broken = new Uint8Array(head.packed.length + 4096).fill(0xff)
    broken.set(head.packed)
    const archive = zipArchive([{ ...head, packed: broken, declaredSize: 900_000 }])
    await expect(check_sheet_bounds(archive)).rejects.toThrow(TOO_LARGE)
  })

  it('reads a real workbook of 500 data rows', async () => {
    const book = new ExcelJS.Workbook()
    const sheet = book.addWorksheet('Cargo')
    sheet.addRow(['name', 'length_cm', 'width_cm', 'height_cm', 'quantity'])
    for (let i = 0; i < 500; i++) sheet.addRow([`Box ${i}`, 10, 10, 10, 1])
    const bytes = new Uint8Array(await book.xlsx.writeBuffer())
    await expect(read_xlsx_rows(bytes)).resolves.toHaveLength(501)
  })

  it('refuses a workbook whose second sheet is past the limit: the reader would build every sheet', async () => {
    const book = new ExcelJS.Workbook()
    book.addWorksheet('Cargo').addRow(['name'])
    book.addWorksheet('Archive').getCell(900, 1).value = 'x'
    await expect(read_xlsx_rows(new Uint8Array(await book.xlsx.writeBuffer()))).rejects.toThrow(TOO_LARGE)
  })
})
