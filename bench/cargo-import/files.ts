// Writes the benchmark's inputs into the folder given: cargo.xlsx (500 rows of incompressible
// notes, just under 10 MB) and two bombs of 10 MB unpacking to 2 GiB, one whose directory says
// so and one whose directory claims a small sheet.
import { randomBytes } from 'node:crypto'
import { mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { createRequire } from 'node:module'
import { stored, zeroBomb, zipArchive } from '../../web/tests/support/zip_fixture'

const [dir, web] = process.argv.slice(2) as [string, string]
// Loaded from the page's modules at run time: the library does not survive being bundled.
const ExcelJS = createRequire(join(web, 'package.json'))('exceljs') as typeof import('exceljs')
mkdirSync(dir, { recursive: true })
const TARGET = 9_600_000

async function workbook(noteChars: number): Promise<Uint8Array> {
  const book = new ExcelJS.Workbook()
  const sheet = book.addWorksheet('Cargo')
  const notes = Array.from({ length: 10 }, (_, i) => `note_${i}`)
  sheet.addRow(['name', 'length_cm', 'width_cm', 'height_cm', 'quantity', 'weight_kg', ...notes])
  for (let r = 0; r < 500; r++) {
    sheet.addRow([`Crate ${r + 1}`, 60, 40, 40, 1, 12.5, ...notes.map(() => randomBytes(noteChars).toString('base64').slice(0, noteChars))])
  }
  return new Uint8Array(await book.xlsx.writeBuffer())
}

let chars = 1700
let xlsx = await workbook(chars)
chars = Math.floor((chars * TARGET) / xlsx.length)
xlsx = await workbook(chars)
writeFileSync(join(dir, 'cargo.xlsx'), xlsx)

const bombData = zeroBomb(2048)
const padding = stored('xl/media/image1.bin', randomBytes(10_000_000 - bombData.length - 400))
const sheet = (declaredSize: number) => ({ name: 'xl/worksheets/sheet1.xml', packed: bombData, method: 8 as const, declaredSize })
writeFileSync(join(dir, 'bomb.xlsx'), zipArchive([sheet(2 ** 31), padding]))
writeFileSync(join(dir, 'liar.xlsx'), zipArchive([sheet(1_000_000), padding]))
