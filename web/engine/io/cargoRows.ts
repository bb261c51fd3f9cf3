// Table rows (a header and data rows of cell texts) to cargo rows: columns are found by their
// English or Russian names, metric or imperial; values are read by fixed words.
import { ROW_PALETTE } from '../core/limits'
import { fill, PlannerError } from '../core/messages'
import type { CargoRow, CylinderKind, Rotation, Shape } from '../core/model'
import { new_id } from '../core/records'
import { clean_name, printable_text } from '../core/textRules'
import { from_display, parse_display_number, type Quantity } from '../core/units'
import * as M from './messages'

type Field =
  | 'name'
  | 'length'
  | 'width'
  | 'height'
  | 'quantity'
  | 'weight'
  | 'shape'
  | 'upright'
  | 'stackable'
  | 'floorOnly'
  | 'maxTopLoad'
  | 'unloadOrder'
  | 'rotation'
  | 'cylinderKind'
  | 'note'
  | 'cogX'
  | 'cogY'
  | 'cogZ'
  | 'bearingArea'

/** The names of each field's metric column; the first is the one a missing-column message shows. */
const COLUMN_NAMES: Record<Field, readonly string[]> = {
  name: ['name', 'название', 'наименование', 'груз', 'item name'],
  length: ['length_cm', 'length', 'длина', 'длина см'],
  width: ['width_cm', 'width', 'ширина', 'ширина см'],
  height: ['height_cm', 'height', 'высота', 'высота см'],
  quantity: ['quantity', 'qty', 'количество', 'кол-во'],
  weight: ['weight_kg', 'weight', 'вес', 'вес кг'],
  shape: ['shape', 'форма'],
  upright: ['upright', 'верх', 'this side up'],
  stackable: ['stackable', 'штабелирование'],
  floorOnly: ['floor_only', 'только пол'],
  maxTopLoad: ['max_top_load_kg', 'нагрузка сверху кг'],
  unloadOrder: ['unload_order', 'порядок выгрузки'],
  rotation: ['rotation', 'ротация'],
  cylinderKind: ['cylinder_kind', 'тип цилиндра', 'тип цилиндрического груза'],
  note: ['note', 'примечание'],
  cogX: ['cog_x_cm'],
  cogY: ['cog_y_cm'],
  cogZ: ['cog_z_cm'],
  bearingArea: ['bearing_area_cm2'],
}

/** Fields that may come in imperial units instead: the column name and what it measures. */
const IMPERIAL: Partial<Record<Field, { name: string; quantity: Quantity }>> = {
  length: { name: 'length_in', quantity: 'length' },
  width: { name: 'width_in', quantity: 'length' },
  height: { name: 'height_in', quantity: 'length' },
  weight: { name: 'weight_lb', quantity: 'mass' },
  maxTopLoad: { name: 'max_top_load_lb', quantity: 'mass' },
  cogX: { name: 'cog_x_in', quantity: 'length' },
  cogY: { name: 'cog_y_in', quantity: 'length' },
  cogZ: { name: 'cog_z_in', quantity: 'length' },
  bearingArea: { name: 'bearing_area_in2', quantity: 'area' },
}

const REQUIRED: readonly Field[] = ['name', 'length', 'width', 'height', 'quantity']

const YES = new Set(['true', '1', 'yes', 'да'])
const NO = new Set(['false', '0', 'no', 'нет'])
const SHAPES: Record<string, Shape> = { box: 'box', коробка: 'box', cylinder: 'cylinder', цилиндр: 'cylinder' }
const CYLINDER_KINDS: Record<string, CylinderKind> = { bucket: 'bucket', ведро: 'bucket', вёдра: 'bucket', roll: 'roll', рулон: 'roll', рулоны: 'roll' }
const ROTATIONS: Record<string, Rotation> = {
  horizontal: 'horizontal',
  горизонтальная: 'horizontal',
  горизонт: 'horizontal',
  all: 'all',
  'три плоскости': 'all',
  'в трёх плоскостях': 'all',
}

/** Most table rows, the header included. */
export const MAX_TABLE_ROWS = 501

interface Column {
  index: number
  imperial?: Quantity
}

const word = (text: string) => text.trim().toLowerCase()
const blank = (cells: readonly string[]) => cells.every((c) => c.trim() === '')
const lookup = <T>(table: Record<string, T>, text: string): T | undefined => (Object.hasOwn(table, text) ? table[text] : undefined)

function findColumns(header: readonly string[]): Partial<Record<Field, Column>> {
  const names = header.map(word)
  const columns: Partial<Record<Field, Column>> = {}
  for (const field of Object.keys(COLUMN_NAMES) as Field[]) {
    const metric = COLUMN_NAMES[field]
    const imperial = IMPERIAL[field]
    if (!imperial) {
      const index = names.findIndex((n) => metric.includes(n))
      if (index >= 0) columns[field] = { index }
      continue
    }
    const matches = names.flatMap((n, index) => (metric.includes(n) || n === imperial.name ? [index] : []))
    if (matches.length > 1) throw new PlannerError(M.TABLE_UNIT_COLUMNS_TWICE)
    const index = matches[0]
    if (index !== undefined) columns[field] = names[index] === imperial.name ? { index, imperial: imperial.quantity } : { index }
  }
  return columns
}

function yesNo(text: string, empty: boolean): boolean {
  const w = word(text)
  if (w === '') return empty
  if (YES.has(w)) return true
  if (NO.has(w)) return false
  throw new PlannerError(fill(M.YES_NO_EXPECTED, text))
}

/** Cargo rows of a table whose first row is the header; fails with a source-language message. */
export function rows_to_cargo(rows: readonly (readonly string[])[]): CargoRow[] {
  if (rows.length < 2) throw new PlannerError(M.TABLE_NO_CARGO)
  const columns = findColumns(rows[0]!)
  for (const field of REQUIRED) {
    if (!columns[field]) throw new PlannerError(fill(M.TABLE_COLUMN_MISSING, COLUMN_NAMES[field][0]!))
  }
  if (rows.length > MAX_TABLE_ROWS) throw new PlannerError(M.TABLE_TOO_MANY_ROWS)

  return rows
    .slice(1)
    .filter((cells) => !blank(cells))
    .map((cells, n) => {
      const rowName = n + 2
      const cell = (field: Field) => {
        const column = columns[field]
        return column ? (cells[column.index] ?? '').trim() : ''
      }
      // An empty or non-numeric cell reads as NaN, which validation refuses; null only where allowed.
      const number = (field: Field, empty: number | null = Number.NaN): number | null => {
        const text = cell(field)
        if (text === '') return empty
        const value = parse_display_number(text)
        if (value === null || value === undefined) return Number.NaN
        const imperial = columns[field]?.imperial
        return imperial ? from_display(value, imperial, 'imperial') : value
      }
      const required = (field: Field) => number(field) as number

      const shapeText = cell('shape')
      let shape: Shape = 'box'
      if (shapeText !== '') {
        const found = lookup(SHAPES, word(shapeText))
        if (!found) throw new PlannerError(fill(M.ROW_UNKNOWN_SHAPE, rowName, shapeText))
        shape = found
      }

      const row: CargoRow = {
        id: new_id(),
        // A table's cell may hold what no name or note should: a NUL, a form feed, a line break in a name.
        name: clean_name(cell('name')),
        length: required('length'),
        width: required('width'),
        height: required('height'),
        quantity: required('quantity'),
        weight: number('weight', null),
        shape,
        color: ROW_PALETTE[n % ROW_PALETTE.length]!,
        upright: yesNo(cell('upright'), true),
        stackable: yesNo(cell('stackable'), true),
        floorOnly: yesNo(cell('floorOnly'), false),
        note: printable_text(cell('note')).trim(),
        maxTopLoad: number('maxTopLoad', null),
        unloadOrder: number('unloadOrder', 0) as number,
      }

      const kindText = cell('cylinderKind')
      if (kindText !== '') {
        const kind = lookup(CYLINDER_KINDS, word(kindText))
        if (!kind) throw new PlannerError(fill(M.ROW_CYLINDER_KIND, rowName))
        row.cylinderKind = kind
        row.rotation = kind === 'roll' ? 'all' : 'horizontal'
        row.upright = kind !== 'roll'
      }
      const rotationText = cell('rotation')
      if (rotationText !== '') {
        const rotation = lookup(ROTATIONS, word(rotationText))
        if (!rotation) throw new PlannerError(fill(M.ROW_ROTATION, rowName))
        row.rotation = rotation
        row.upright = rotation === 'horizontal'
      }

      const cog = (['cogX', 'cogY', 'cogZ'] as const).map((f) => cell(f))
      if (cog.some((c) => c !== '')) {
        if (cog.some((c) => c === '')) throw new PlannerError(fill(M.ROW_MASS_CENTER_PARTIAL, rowName))
        row.massCenter = { x: required('cogX'), y: required('cogY'), z: required('cogZ') }
      }
      if (cell('bearingArea') !== '') row.bearingArea = required('bearingArea')
      if (row.shape === 'cylinder') row.width = row.length
      return row
    })
}
