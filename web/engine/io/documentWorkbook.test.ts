import ExcelJS from 'exceljs'
import { describe, expect, it } from 'vitest'
import { peakGrowth } from '../../tests/support/peakGrowth'
import { deflated, zeroBomb, zipArchive, type FixtureEntry } from '../../tests/support/zip_fixture'
import { read_workbook_pages } from './documentWorkbook'

const UNREADABLE = 'Не удалось прочитать электронную таблицу.'
const TOO_MUCH = 'Электронная таблица содержит слишком много данных.'
const text = (s: string) => new TextEncoder().encode(s)

async function workbook(sheets: Record<string, (string | number)[][]>): Promise<Uint8Array> {
  const book = new ExcelJS.Workbook()
  for (const [name, rows] of Object.entries(sheets)) book.addWorksheet(name).addRows(rows)
  return new Uint8Array(await book.xlsx.writeBuffer())
}

/** The archive with bit 0 (encrypted) set in the first central directory entry's flags. */
function encryptedFlag(zip: Uint8Array): Uint8Array {
  const out = zip.slice()
  const view = new DataView(out.buffer)
  const directory = view.getUint32(out.length - 22 + 16, true)
  view.setUint16(directory + 8, 1, true)
  return out
}

/** The archive whose end record names one entry fewer than its directory holds. */
function hiddenEntry(zip: Uint8Array): Uint8Array {
  const out = zip.slice()
  const view = new DataView(out.buffer)
  const count = view.getUint16(out.length - 22 + 10, true)
  view.setUint16(out.length - 22 + 8, count - 1, true)
  view.setUint16(out.length - 22 + 10, count - 1, true)
  return out
}

const small = (name: string): FixtureEntry => deflated(name, text('<x/>'))

describe('read_workbook_pages', () => {
  it('reads every sheet as one page: its name, then rows of tab-separated display texts', async () => {
    const bytes = await workbook({ Boxes: [['name', 'qty'], ['Crate', 4]], Rolls: [['Roll 80 cm']] })
    expect(await read_workbook_pages(bytes)).toEqual([
      { page: 1, text: 'Boxes\nname\tqty\nCrate\t4' },
      { page: 2, text: 'Rolls\nRoll 80 cm' },
    ])
  })

  it('stops a sheet entry whose declared size lies about its real inflation, with bounded memory', async () => {
    // 1 GiB of zeros declared as 50 kB: the directory looks harmless, the inflation itself must be capped.
    const liar = zipArchive([{ name: 'xl/sharedStrings.xml', packed: zeroBomb(1024), method: 8, declaredSize: 50_000 }])
    let refusal: unknown
    const growth = await peakGrowth(() => read_workbook_pages(liar).catch((error: unknown) => (refusal = error)))
    expect(refusal).toMatchObject({ message: UNREADABLE })
    expect(growth).toBeLessThan(64 << 20)
  })

  it.each([
    { name: 'an entry marked encrypted', zip: async () => encryptedFlag(await workbook({ A: [['x']] })), error: UNREADABLE },
    { name: 'an entry the end record does not count', zip: async () => hiddenEntry(await workbook({ A: [['x']] })), error: UNREADABLE },
    { name: 'a 32-bit size of all ones', zip: async () => zipArchive([{ ...small('a.xml'), declaredSize: 0xffffffff }]), error: UNREADABLE },
    { name: '2,001 entries', zip: async () => zipArchive(Array.from({ length: 2001 }, (_, i) => small(`e${i}.xml`))), error: TOO_MUCH },
    {
      name: 'entries declaring 25,000,001 bytes together',
      zip: async () =>
        zipArchive([
          { name: 'a.xml', packed: zeroBomb(1), method: 8, declaredSize: 12_500_000 },
          { name: 'b.xml', packed: zeroBomb(1), method: 8, declaredSize: 12_500_001 },
        ]),
      error: TOO_MUCH,
    },
    { name: 'a workbook of 21 sheets', zip: () => workbook(Object.fromEntries(Array.from({ length: 21 }, (_, i) => [`S${i}`, [['x']]]))), error: 'В электронной таблице слишком много листов.' },
    { name: 'a sheet of 101 columns', zip: () => workbook({ A: [Array.from({ length: 101 }, () => 'x')] }), error: 'Электронная таблица слишком большая: поддерживается до 500 строк и 100 столбцов.' },
  ])('refuses $name before the spreadsheet library reads it', async ({ zip, error }) => {
    await expect(read_workbook_pages(await zip())).rejects.toThrow(error)
  })
})
