// The cargo list as CSV: the export, the fixed template and the reader of CSV text.
import { PlannerError } from '../core/messages'
import type { CargoRow } from '../core/model'
import { effectiveRotation } from '../core/readings'
import { clean_name, printable_text } from '../core/textRules'
import { CSV_NOT_UTF8, CSV_UNCLOSED_QUOTE } from './messages'

/** A file the page hands to the shell's export; `mediaType` is what the blob is typed with. */
export interface ExportFile {
  readonly fileName: string
  readonly mediaType: string
  readonly data: Uint8Array
}

export const CARGO_CSV_NAME = 'Stowra-cargo.csv'
export const CARGO_TEMPLATE_NAME = 'Stowra-template.csv'
export const CSV_MEDIA_TYPE = 'text/csv;charset=utf-8'

const BOM = '\uFEFF'
const CRLF = '\r\n'

export const CARGO_CSV_COLUMNS = [
  'name',
  'length_cm',
  'width_cm',
  'height_cm',
  'quantity',
  'weight_kg',
  'shape',
  'upright',
  'stackable',
  'floor_only',
  'max_top_load_kg',
  'unload_order',
  'rotation',
  'cylinder_kind',
  'position',
  'note',
  'cog_x_cm',
  'cog_y_cm',
  'cog_z_cm',
  'bearing_area_cm2',
] as const

const TEMPLATE_LINES = [
  'name;length_cm;width_cm;height_cm;quantity;weight_kg;shape;upright;stackable;floor_only;max_top_load_kg;unload_order;rotation;cylinder_kind;note',
  'Equipment;120;80;100;2;;box;true;false;true;;1;horizontal;;Weight unknown',
  'Roll;55;55;71;10;25;cylinder;false;true;false;100;2;all;roll;',
]

// A spreadsheet runs a cell that starts with one of these as a formula.
const FORMULA_START = /^[=+@\-\t\r]/

type Cell = string | number | boolean | null | undefined

function cellText(value: Cell): string {
  if (value === null || value === undefined) return ''
  if (typeof value === 'boolean') return value ? 'true' : 'false'
  if (typeof value === 'number') return String(value === 0 ? 0 : value)
  return value
}

/** One quoted cell: doubled quotation marks, and an apostrophe before a leading formula character. */
export function csv_cell(value: Cell): string {
  let text = cellText(value)
  if (FORMULA_START.test(text)) text = `'${text}`
  return `"${text.replaceAll('"', '""')}"`
}

function rowCells(row: CargoRow, index: number): Cell[] {
  const cylinder = row.shape === 'cylinder'
  return [
    // Every road in already takes names and notes so; a row edited another way still exports.
    clean_name(row.name),
    row.length,
    row.width,
    row.height,
    row.quantity,
    row.weight,
    row.shape,
    row.upright,
    row.stackable,
    row.floorOnly,
    row.maxTopLoad,
    row.unloadOrder ?? 0,
    effectiveRotation(row),
    cylinder ? (row.cylinderKind ?? 'bucket') : '',
    index + 1,
    printable_text(row.note),
    row.massCenter?.x,
    row.massCenter?.y,
    row.massCenter?.z,
    row.bearingArea,
  ]
}

/** The CSV text of the rows, in stored metric units, with the byte-order mark and no final line break. */
export function cargo_csv_text(rows: readonly CargoRow[]): string {
  const lines = [CARGO_CSV_COLUMNS.map(csv_cell).join(';'), ...rows.map((row, i) => rowCells(row, i).map(csv_cell).join(';'))]
  return BOM + lines.join(CRLF)
}

export function export_cargo_csv(rows: readonly CargoRow[]): ExportFile {
  return { fileName: CARGO_CSV_NAME, mediaType: CSV_MEDIA_TYPE, data: new TextEncoder().encode(cargo_csv_text(rows)) }
}

export function cargo_template_text(): string {
  return BOM + TEMPLATE_LINES.map((line) => line + CRLF).join('')
}

export function export_cargo_template(): ExportFile {
  return { fileName: CARGO_TEMPLATE_NAME, mediaType: CSV_MEDIA_TYPE, data: new TextEncoder().encode(cargo_template_text()) }
}

const blankRow = (cells: readonly string[]) => cells.every((c) => c.trim() === '')

// Kept: the byte-order mark is parse_csv's to drop, so a file read as text and one read as bytes agree.
const STRICT_UTF8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true })

/**
 * The text of a CSV file's bytes. Only UTF-8 is read: a file in another encoding (a spreadsheet's
 * "CSV" in Windows-1252 or Latin-1) is refused in words that say how to save it, rather than read
 * with its letters replaced.
 */
export function decode_csv(bytes: Uint8Array): string {
  try {
    return STRICT_UTF8.decode(bytes)
  } catch {
    throw new PlannerError(CSV_NOT_UTF8)
  }
}

/** The rows of a CSV text, each a list of cell texts; all-blank rows are dropped. */
export function parse_csv(input: string): string[][] {
  const text = input.startsWith(BOM) ? input.slice(1) : input
  const lineEnd = text.indexOf('\n')
  const firstLine = lineEnd < 0 ? text : text.slice(0, lineEnd)
  const count = (ch: string) => firstLine.split(ch).length - 1
  const separator = count(';') > count(',') ? ';' : ','

  const rows: string[][] = []
  let row: string[] = []
  let cell = ''
  let quoted = false
  const endRow = () => {
    row.push(cell)
    cell = ''
    if (!blankRow(row)) rows.push(row)
    row = []
  }
  for (let i = 0; i < text.length; i++) {
    const ch = text[i]!
    if (ch === '"') {
      if (quoted && text[i + 1] === '"') {
        cell += '"'
        i++
      } else {
        quoted = !quoted
      }
    } else if (quoted) {
      cell += ch
    } else if (ch === separator) {
      row.push(cell)
      cell = ''
    } else if (ch === '\n' || ch === '\r') {
      if (ch === '\r' && text[i + 1] === '\n') i++
      endRow()
    } else {
      cell += ch
    }
  }
  if (quoted) throw new PlannerError(CSV_UNCLOSED_QUOTE)
  // A text ending in a line break has no last row to finish.
  if (cell !== '' || row.length > 0) endRow()
  return rows
}
