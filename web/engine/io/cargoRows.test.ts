import { describe, expect, it } from 'vitest'
import { ROW_PALETTE } from '../core/limits'
import { rows_to_cargo } from './cargoRows'

const REQUIRED = ['name', 'length_cm', 'width_cm', 'height_cm', 'quantity']
const table = (header: string[], ...rows: string[][]) => [header, ...rows]
const one = (header: string[], cells: string[]) => rows_to_cargo(table(header, cells))[0]!

describe('rows_to_cargo columns', () => {
  it.each([
    { name: 'English names in capitals with blanks', header: [' NAME ', 'Length', 'WIDTH', 'height', 'QTY'] },
    { name: 'Russian names', header: ['Наименование', 'Длина см', 'ширина', 'Высота', 'кол-во'] },
    { name: 'imperial dimensions', header: ['item name', 'length_in', 'width_in', 'height_in', 'количество'] },
  ])('$name', ({ header }) => {
    const row = one(header, ['Crate', '10', '20', '30', '2'])
    expect(row.name).toBe('Crate')
    expect(row.quantity).toBe(2)
    const inches = header[1] === 'length_in'
    expect([row.length, row.width, row.height]).toEqual(inches ? [25.4, 50.8, 76.2] : [10, 20, 30])
  })

  it.each([
    { name: 'metric and imperial length', header: [...REQUIRED, 'length_in'] },
    { name: 'two metric names of one field', header: ['name', 'length', 'длина', 'width', 'height', 'quantity'] },
    { name: 'kilograms and pounds', header: [...REQUIRED, 'weight_kg', 'weight_lb'] },
  ])('refuses both kinds for one field: $name', ({ header }) => {
    expect(() => rows_to_cargo(table(header, header.map(() => '1')))).toThrow(
      'Для одного поля указано несколько столбцов с разными единицами. Оставьте один столбец.',
    )
  })

  it.each([
    { missing: 'name', header: ['length_cm', 'width_cm', 'height_cm', 'quantity'] },
    { missing: 'height_cm', header: ['name', 'length_in', 'width_in', 'quantity'] },
  ])('names the first name of a missing column: $missing', ({ missing, header }) => {
    expect(() => rows_to_cargo(table(header, header.map(() => '1')))).toThrow(`Нет столбца ${missing}. Скачайте шаблон.`)
  })

  it('needs a header and a data row', () => {
    expect(() => rows_to_cargo([REQUIRED])).toThrow('В таблице нет грузов')
  })

  it('takes 501 table rows and refuses 502', () => {
    const data = Array.from({ length: 500 }, (_, i) => [`Box ${i}`, '10', '10', '10', '1'])
    expect(rows_to_cargo([REQUIRED, ...data])).toHaveLength(500)
    expect(() => rows_to_cargo([REQUIRED, ...data, ['x', '1', '1', '1', '1']])).toThrow('В таблице допускается не более 500 строк')
  })
})

describe('rows_to_cargo values', () => {
  const H = [...REQUIRED, 'weight_lb', 'max_top_load_kg', 'shape', 'cylinder_kind', 'rotation', 'upright', 'stackable', 'floor_only']
  const cells = (extra: Partial<Record<string, string>>) => H.map((h, i) => extra[h] ?? ['A', '10', '20', '30', '1'][i] ?? '')

  it.each([
    { name: 'pounds to kilograms, empty top load is null', extra: { weight_lb: '100' }, want: { weight: 45.359237, maxTopLoad: null } },
    { name: 'a decimal comma', extra: { weight_lb: '', max_top_load_kg: '12,5' }, want: { weight: null, maxTopLoad: 12.5 } },
    { name: 'a text that is no number reads as NaN', extra: { quantity: 'two' }, want: { quantity: Number.NaN } },
    { name: 'defaults of the yes/no fields', extra: {}, want: { upright: true, stackable: true, floorOnly: false, shape: 'box', unloadOrder: 0 } },
    { name: 'Russian yes/no words', extra: { upright: 'Нет', stackable: 'да', floor_only: '1' }, want: { upright: false, stackable: true, floorOnly: true } },
    {
      name: 'a roll written Рулон lies in all planes, width follows the diameter',
      extra: { shape: 'Цилиндр', cylinder_kind: 'Рулон' },
      want: { shape: 'cylinder', cylinderKind: 'roll', rotation: 'all', upright: false, width: 10 },
    },
    {
      name: 'a rotation after the cylinder kind wins',
      extra: { shape: 'cylinder', cylinder_kind: 'рулон', rotation: 'horizontal' },
      want: { cylinderKind: 'roll', rotation: 'horizontal', upright: true },
    },
    { name: 'a bucket stands', extra: { shape: 'cylinder', cylinder_kind: 'вёдра' }, want: { cylinderKind: 'bucket', rotation: 'horizontal', upright: true } },
  ])('$name', ({ extra, want }) => expect(one(H, cells(extra))).toMatchObject(want))

  it('gives each row a new id and the palette colour of its number', () => {
    const rows = rows_to_cargo(table(REQUIRED, ['a', '1', '1', '1', '1'], ['b', '1', '1', '1', '1']))
    expect(rows.map((r) => r.color)).toEqual([ROW_PALETTE[0], ROW_PALETTE[1]])
    expect(rows[0]!.id).not.toBe(rows[1]!.id)
  })

  it.each([
    { name: 'unknown shape, counting only kept rows', rows: [['a'], [], ['b', 'sphere']], message: 'Строка 3: неизвестная форма «sphere»' },
    { name: 'yes/no', rows: [['a', '', '', '', 'maybe']], message: 'Ожидается да/нет, получено «maybe»' },
    { name: 'cylinder kind', rows: [['a', 'cylinder', 'barrel']], message: 'Строка 2: тип цилиндра ведро/рулон (bucket/roll)' },
    { name: 'rotation', rows: [['a', '', '', 'sideways']], message: 'Строка 2: поворот horizontal/all' },
    { name: 'centre of gravity', rows: [['a', '', '', '', '', '1', '2']], message: 'Строка 2: для центра тяжести нужны все три координаты' },
  ])('refuses $name with its row named', ({ rows, message }) => {
    const header = ['name', 'shape', 'cylinder_kind', 'rotation', 'upright', 'cog_x_cm', 'cog_y_cm', 'cog_z_cm', 'length_cm', 'width_cm', 'height_cm', 'quantity']
    const full = rows.map((r) => (r.length === 0 ? [] : header.map((_, i) => r[i] ?? (i >= 8 ? '1' : ''))))
    expect(() => rows_to_cargo([header, ...full])).toThrow(message)
  })

  it('reads the centre of gravity and bearing area in inches', () => {
    const header = [...REQUIRED, 'cog_x_in', 'cog_y_in', 'cog_z_in', 'bearing_area_in2']
    const row = one(header, ['A', '100', '100', '100', '1', '1', '2', '3', '10'])
    expect(row.massCenter).toEqual({ x: 2.54, y: 5.08, z: 7.62 })
    expect(row.bearingArea).toBe(64.516)
  })
})
