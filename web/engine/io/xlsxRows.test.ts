import ExcelJS from 'exceljs'
import { describe, expect, it } from 'vitest'
import { import_cargo_table, type TableFile } from './cargoTable'
import { read_xlsx_rows } from './xlsxRows'

async function workbook(fill: (sheet: ExcelJS.Worksheet) => void, sheets = 1): Promise<Uint8Array> {
  const book = new ExcelJS.Workbook()
  for (let i = 0; i < sheets; i++) fill(book.addWorksheet(`Sheet ${i + 1}`))
  return new Uint8Array(await book.xlsx.writeBuffer())
}

function tableFile(name: string, data: Uint8Array | string): TableFile {
  const blob = new Blob([data as BlobPart])
  return { name, size: blob.size, slice: (start, end) => blob.slice(start, end), arrayBuffer: () => blob.arrayBuffer(), text: () => blob.text() }
}

describe('read_xlsx_rows', () => {
  it('reads the first sheet as display texts of the sheet width, skipping empty rows', async () => {
    const bytes = await workbook((sheet) => {
      sheet.addRow(['Name', 'Length_cm', 'width_cm', 'height_cm', 'quantity', 'note'])
      sheet.addRow(['Crate', 120, 80.5, 100, 2])
      sheet.getRow(4).values = ['Roll', 55, 55, 71, 10, 'fragile']
    }, 2)
    expect(await read_xlsx_rows(bytes)).toEqual([
      ['Name', 'Length_cm', 'width_cm', 'height_cm', 'quantity', 'note'],
      ['Crate', '120', '80.5', '100', '2', ''],
      ['Roll', '55', '55', '71', '10', 'fragile'],
    ])
  })

  it.each([
    { name: '502 rows', fill: (s: ExcelJS.Worksheet) => (s.getCell(502, 1).value = 'x') },
    { name: '101 columns', fill: (s: ExcelJS.Worksheet) => (s.getCell(1, 101).value = 'x') },
  ])('refuses a sheet of $name', async ({ fill }) => {
    await expect(read_xlsx_rows(await workbook(fill))).rejects.toThrow('Таблица слишком большая (до 500 строк и 100 столбцов)')
  })

  it('refuses a workbook without sheets', async () => {
    await expect(read_xlsx_rows(await workbook(() => undefined, 0))).rejects.toThrow('В файле Excel нет листов')
  })
})

describe('import_cargo_table', () => {
  it('reads an Excel file into cargo rows', async () => {
    const bytes = await workbook((sheet) => {
      sheet.addRow(['название', 'длина', 'ширина', 'высота', 'количество', 'вес'])
      sheet.addRow(['Ящик', 60, 40, 40, 30, '12,5'])
    })
    const [row] = await import_cargo_table(tableFile('Cargo.XLSX', bytes))
    expect(row).toMatchObject({ name: 'Ящик', length: 60, width: 40, height: 40, quantity: 30, weight: 12.5 })
  })

  // What the web view gives for a FIFO or a link to a device: every read fails with its own words.
  const unreadable = (name: string): TableFile => {
    const refused = () => Promise.reject(new DOMException('The object can not be found here.', 'NotFoundError'))
    const blob = { arrayBuffer: refused, text: refused, stream: () => { throw new DOMException('The object can not be found here.', 'NotFoundError') } } as unknown as Blob
    return { name, size: 0, slice: () => blob, arrayBuffer: refused, text: refused }
  }

  it.each([
    { name: 'an unreadable CSV', file: unreadable('fifo.csv'), message: 'Не удалось прочитать таблицу' },
    { name: 'an unreadable workbook', file: unreadable('zero.xlsx'), message: 'Не удалось прочитать таблицу' },
    { name: 'a file over 10 MB', file: { ...tableFile('big.csv', ''), size: 10_000_001 }, message: 'Таблица должна быть меньше 10 МБ' },
    { name: 'another type', file: tableFile('cargo.xls', 'x'), message: 'Поддерживаются файлы .xlsx и .csv' },
  ])('refuses $name', async ({ file, message }) => {
    await expect(import_cargo_table(file)).rejects.toThrow(message)
  })
})
