import { describe, expect, it } from 'vitest'
import { new_cargo_row } from '../core/records'
import type { CargoRow } from '../core/model'
import { cargo_csv_text, cargo_template_text, export_cargo_csv, parse_csv } from './cargoCsv'
import { rows_to_cargo } from './cargoRows'
import { import_cargo_table, type TableFile } from './cargoTable'
import { CSV_NOT_UTF8 } from './messages'

describe('parse_csv', () => {
  it.each([
    { name: 'semicolons win over commas in the first line', text: 'NAME;LENGTH_CM\nBox, big;10', want: [['NAME', 'LENGTH_CM'], ['Box, big', '10']] },
    { name: 'commas when the first line has as many', text: 'a,b;c\n1,2', want: [['a', 'b;c'], ['1', '2']] },
    { name: 'one leading byte-order mark is dropped', text: '\uFEFFa;b', want: [['a', 'b']] },
    { name: 'a quoted line break and a doubled quote stay in one cell', text: 'a;b\n"x\r\ny ""z""";2', want: [['a', 'b'], ['x\r\ny "z"', '2']] },
    { name: 'a quote in the middle of a cell opens quoting', text: 'ab"c;d"e;f', want: [['abc;de', 'f']] },
    { name: 'CRLF counts once and a lone CR ends a row', text: 'a;b\r\n1;2\r3;4', want: [['a', 'b'], ['1', '2'], ['3', '4']] },
    { name: 'blank rows and blank-cell rows are dropped', text: 'a;b\n\n ; \n1;2\n', want: [['a', 'b'], ['1', '2']] },
    { name: 'an empty text has no rows', text: '', want: [] },
  ])('$name', ({ text, want }) => expect(parse_csv(text)).toEqual(want))

  it('refuses a text ending inside quotes', () => {
    expect(() => parse_csv('a;b\n"open;2')).toThrow('CSV: незакрытая кавычка')
  })
})

function row(overrides: Partial<CargoRow>): CargoRow {
  return { ...new_cargo_row(0), name: 'Box', ...overrides }
}

describe('export_cargo_csv', () => {
  it('writes the BOM, quoted cells separated by semicolons, CRLF and no final line break', () => {
    const file = export_cargo_csv([row({ name: 'Crate "A"', weight: 12.5 })])
    expect(file.fileName).toBe('Stowra-cargo.csv')
    expect(file.mediaType).toBe('text/csv;charset=utf-8')
    expect([...file.data.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf])
    const lines = new TextDecoder('utf-8', { ignoreBOM: true }).decode(file.data).slice(1).split('\r\n')
    expect(lines).toHaveLength(2)
    expect(lines[0]!.startsWith('"name";"length_cm";"width_cm"')).toBe(true)
    expect(lines[1]).toBe('"Crate ""A""";"120";"80";"100";"1";"12.5";"box";"true";"true";"false";"";"0";"horizontal";"";"1";"";"";"";"";""')
  })

  it.each(['=1+2', '+7', '@SUM(A1)', '-3', '\tx', '\rx'])('guards a note starting a formula: %j', (note) => {
    const cells = cargo_csv_text([row({ note })]).split('\r\n')[1]!.split(';')
    expect(cells[15]).toBe(`"'${note}"`)
  })

  it('writes a name on one line and a note without the control characters a CSV file may not hold', () => {
    const cells = cargo_csv_text([row({ name: '\u202eBox\u0000\nA\u009b', note: 'Fragile\u0000\u001b\nkeep dry' })]).split('\r\n')[1]!.split(';')
    expect([cells[0], cells[15]]).toEqual(['"Box A"', '"Fragile\nkeep dry"'])
  })

  it('imports back to the same rows, a guarded note keeping its apostrophe', () => {
    const rows: CargoRow[] = [
      row({ name: 'Machine; big', weight: 2800.5, note: '=HYPERLINK("x")', maxTopLoad: 300, unloadOrder: 2, stackable: false }),
      row({ name: 'Roll', shape: 'cylinder', cylinderKind: 'roll', rotation: 'all', upright: false, length: 55, width: 55, height: 71 }),
      row({ name: 'Drum', shape: 'cylinder', length: 58, width: 58, height: 88, weight: null }),
      row({ name: 'Heavy', massCenter: { x: 10, y: 20.25, z: 30 }, bearingArea: 4000, rotation: 'horizontal', floorOnly: true }),
    ]
    const first = cargo_csv_text(rows)
    const back = rows_to_cargo(parse_csv(first))
    expect(back[0]!.note).toBe(`'=HYPERLINK("x")`)
    expect(back.map((r) => r.name)).toEqual(['Machine; big', 'Roll', 'Drum', 'Heavy'])
    expect(back[3]!.massCenter).toEqual({ x: 10, y: 20.25, z: 30 })
    // The guarded note gains its apostrophe once; everything else writes back the same.
    const again = cargo_csv_text(back).replace(`"''=HYPERLINK`, `"'=HYPERLINK`)
    expect(again).toBe(first)
  })
})

it('the template reads as two cargo rows', () => {
  const text = cargo_template_text()
  expect(text.startsWith('\uFEFFname;length_cm;')).toBe(true)
  expect(text.endsWith(';all;roll;\r\n')).toBe(true)
  const rows = rows_to_cargo(parse_csv(text))
  expect(rows.map((r) => [r.name, r.shape, r.weight, r.cylinderKind])).toEqual([
    ['Equipment', 'box', null, undefined],
    ['Roll', 'cylinder', 25, 'roll'],
  ])
})

describe('import_cargo_table of CSV bytes', () => {
  const HEADER = 'name;length_cm;width_cm;height_cm;quantity;note\r\n'
  const csv = (...parts: (string | number[])[]): TableFile => {
    const blob = new Blob(parts.map((p) => (typeof p === 'string' ? new TextEncoder().encode(p) : new Uint8Array(p))))
    return { name: 'cargo.csv', size: blob.size, slice: (start, end) => blob.slice(start, end), arrayBuffer: () => blob.arrayBuffer(), text: () => blob.text() }
  }
  // "Käse Übergröße" as Latin-1 and Windows-1252 write it: one byte per letter, none of them UTF-8.
  const LATIN1_NAME = [0x4b, 0xe4, 0x73, 0x65, 0x20, 0xdc, 0x62, 0x65, 0x72, 0x67, 0x72, 0xf6, 0xdf, 0x65]

  it.each([
    { name: 'a Latin-1 name', file: csv(HEADER, LATIN1_NAME, ';10;10;10;1;\r\n') },
    { name: 'a Windows-1252 euro sign', file: csv(HEADER, 'Box ', [0x80], ';10;10;10;1;\r\n') },
    { name: 'UTF-16 text with its byte-order mark', file: csv([0xff, 0xfe, 0x6e, 0x00, 0x61, 0x00]) },
  ])('refuses $name in words that say how to save it', async ({ file }) => {
    await expect(import_cargo_table(file)).rejects.toThrow(CSV_NOT_UTF8)
  })

  it.each([
    { name: 'UTF-8 with its byte-order mark', file: csv([0xef, 0xbb, 0xbf], HEADER, 'Käse Übergröße;10;10;10;1;\r\n'), want: 'Käse Übergröße' },
    { name: 'UTF-8 without one', file: csv(HEADER, 'Käse Übergröße;10;10;10;1;'), want: 'Käse Übergröße' },
  ])('reads $name', async ({ file, want }) => {
    expect((await import_cargo_table(file)).map((r) => r.name)).toEqual([want])
  })

  it.each([
    { name: 'a NUL inside a name is dropped', cells: 'Ka\u0000se;', want: { name: 'Kase', note: '' } },
    { name: 'a quoted line break in a name becomes a blank', cells: '"Box\r\nlarge";', want: { name: 'Box large', note: '' } },
    { name: 'tabs, form feeds and line separators in a name become blanks', cells: 'A\tB\u000cC\u2028D\u0085E;', want: { name: 'A B C D E', note: '' } },
    { name: 'a name of control characters only is empty', cells: '\u0001\u0007;', want: { name: '', note: '' } },
    { name: 'a note keeps its line break and loses its NUL and escape', cells: 'Box;"one\nt\u0000wo\u001b"', want: { name: 'Box', note: 'one\ntwo' } },
  ])('$name', async ({ cells, want }) => {
    const [row] = await import_cargo_table(csv(HEADER, cells.replace(';', ';10;10;10;1;')))
    expect({ name: row!.name, note: row!.note }).toEqual(want)
  })
})
