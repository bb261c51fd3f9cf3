import ExcelJS from 'exceljs'
import { describe, expect, it } from 'vitest'
import { read_workbook_message } from './tableReaderService'

async function workbook(fill: (sheet: ExcelJS.Worksheet) => void): Promise<Uint8Array> {
  const book = new ExcelJS.Workbook()
  fill(book.addWorksheet('Cargo'))
  return new Uint8Array(await book.xlsx.writeBuffer())
}

describe('the table reader worker', () => {
  it.each([
    { name: 'a workbook gives its rows', data: () => workbook((s) => s.addRow(['name', 'quantity'])), want: { rows: [['name', 'quantity']] } },
    { name: 'a sheet past the limit gives the limit text', data: () => workbook((s) => (s.getCell(600, 1).value = 'x')), want: { error: 'Таблица слишком большая (до 500 строк и 100 столбцов)' } },
    { name: 'bytes that are no archive give the damaged-workbook text', data: async () => new Uint8Array([1, 2, 3]), want: { error: 'Файл Excel повреждён или не поддерживается' } },
    { name: 'a message that is not bytes is a failed read', data: async () => 'hello' as unknown as Uint8Array, want: { error: 'Не удалось прочитать таблицу' } },
  ])('$name', async ({ data, want }) => expect(await read_workbook_message(await data())).toEqual(want))
})
