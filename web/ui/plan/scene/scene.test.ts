import { describe, expect, it } from 'vitest'
import { at, row } from '../../../tests/planner/fixtures'
import type { CargoRow, Placement } from '../../../engine/core/model'
import { build_instance_batches, pick_label_units, unit_highlight, unit_transform, uses_instanced_batches } from './batches'
import { label_world_size, needs_cjk_font, unit_label_specs, unit_label_text, with_ghost_label } from './labels'
import { camera_pose, fit_zoom } from './views'

function placements(r: CargoRow, n: number): Placement[] {
  return Array.from({ length: n }, (_, i) => at(r, i + 1, (i % 10) * 10, Math.floor(i / 10) * 10, 0, i + 1, { length: 10, width: 10, height: 10 }))
}

function pallet(id: string): CargoRow {
  const item = row(`${id}-src`, { length: 40, width: 30, height: 20, color: '#123456' })
  return row(id, {
    length: 120,
    width: 80,
    height: 35,
    pallet: {
      version: 1,
      number: 1,
      spec: { preset: 'eur12080', length: 120, width: 80, deckHeight: 15, maxHeight: 180, tareWeight: 25, maxGrossWeight: 1000, gap: 0 },
      items: [{ sourceCargoId: item.id, sourceInstance: 1, cargo: { ...item, quantity: 1 }, placement: at(item, 1, 10, 5, 0, 1) }],
      knownWeight: 35,
      weight: 35,
      massCenter: null,
    },
  })
}

describe('batch mode threshold', () => {
  it.each([
    { name: '255 units of 255 are drawn one by one', rows: [row('a', { quantity: 255 })], placed: 255, want: false },
    { name: 'the 256th unit of the project switches to batches', rows: [row('a', { quantity: 256 })], placed: 10, want: true },
    { name: '256 placements switch even when the rows hold fewer', rows: [row('a', { quantity: 1 })], placed: 256, want: true },
    { name: '100 one-item pallet rows count 300 units', rows: Array.from({ length: 100 }, (_, i) => pallet(`p${i}`)), placed: 100, want: true },
  ])('$name', ({ rows, placed, want }) => expect(uses_instanced_batches(rows, placed)).toBe(want))
})

describe('pick_label_units', () => {
  const r = row('a', { quantity: 1000 })
  const all = placements(r, 1000)

  it('labels every 84th of 1,000 units from the first when nothing is selected', () => {
    const picked = pick_label_units(all, null, { labels: true, editor: false })
    expect(picked.map((p) => all.indexOf(p))).toEqual(Array.from({ length: 12 }, (_, i) => i * 84))
  })

  it('puts the selected unit first and spreads the other eleven', () => {
    const solo = all[500]!
    const picked = pick_label_units(all, solo, { labels: true, editor: false })
    expect(picked[0]).toBe(solo)
    expect(picked).toHaveLength(12)
    expect(picked[1]).toBe(all[0])
    expect(picked[2]).toBe(all[91])
  })

  it.each([
    { name: 'labels off', options: { labels: false, editor: false } },
    { name: 'editor open', options: { labels: true, editor: true } },
  ])('keeps only the selected unit with $name', ({ options }) => {
    expect(pick_label_units(all, all[3]!, options)).toEqual([all[3]])
    expect(pick_label_units(all, null, options)).toEqual([])
  })
})

describe('unit_highlight', () => {
  const p = { unitId: 'a:1', cargoId: 'a' }
  const q = { unitId: 'b:1', cargoId: 'b' }
  it.each([
    { name: 'nothing selected: nothing muted', unit: p, ctx: { selected: null, selectedCargo: null, editor: false }, want: { active: false, selected: false, muted: false } },
    { name: 'selected row colours its units', unit: p, ctx: { selected: null, selectedCargo: 'a', editor: false }, want: { active: true, selected: true, muted: false } },
    { name: 'selected row mutes the others', unit: q, ctx: { selected: null, selectedCargo: 'a', editor: false }, want: { active: false, selected: false, muted: true } },
    { name: 'a selected unit wins over its row', unit: { unitId: 'a:2', cargoId: 'a' }, ctx: { selected: 'a:1', selectedCargo: 'a', editor: false }, want: { active: false, selected: false, muted: true } },
    { name: 'editor mutes only the ghosted unit', unit: p, ctx: { selected: 'a:1', selectedCargo: null, editor: true, ghostUnitId: 'a:1' }, want: { active: true, selected: false, muted: true } },
  ])('$name', ({ unit, ctx, want }) => expect(unit_highlight(unit, ctx)).toEqual(want))
})

describe('build_instance_batches', () => {
  it('leaves the selected unit out, colours its row and sizes batches for twice the project limit', () => {
    const a = row('a', { quantity: 300, color: '#79aaa3' })
    const b = row('b', { quantity: 2, shape: 'cylinder', length: 50, width: 50, height: 80 })
    const list = [...placements(a, 300), at(b, 1, 0, 0, 100, 301), at(b, 2, 60, 0, 100, 302)]
    const { batches, solo } = build_instance_batches({ cargo: [a, b], placements: list, selected: null, selectedCargo: 'b', editor: false })
    expect(solo?.unitId).toBe('b:1')
    const cylinders = batches.filter((x) => x.shape === 'cylinder')
    expect(cylinders.map((x) => x.items.map((i) => i.placement?.unitId))).toEqual([['b:2']])
    expect(cylinders[0]!.items[0]!.colour).toBe('#f4b85e')
    expect(batches.find((x) => x.shape === 'box')).toMatchObject({ opacity: 0.18, interactive: true, capacity: 5000 })
  })

  it('puts pallet decks and contents into non-interactive batches and the shell into a see-through one', () => {
    const p = pallet('p')
    const { batches } = build_instance_batches({ cargo: [p], placements: [at(p, 1, 0, 0, 0, 1)], selected: null, selectedCargo: null, editor: false })
    expect(batches.map((b) => [b.opacity, b.interactive, b.shell, b.items.length])).toEqual([
      [1, false, false, 2],
      [0.045, true, true, 1],
    ])
  })
})

describe('unit_transform', () => {
  it('maps centimetres to scene metres with the second axis up and insets the box', () => {
    const r = row('a', { length: 100, width: 50, height: 40 })
    const t = unit_transform(at(r, 1, 10, 20, 30, 1), r)
    expect(t.position).toEqual([0.6, 0.5, 0.45])
    expect(t.scale.map((v) => +v.toFixed(4))).toEqual([0.988, 0.388, 0.488])
  })

  it.each([
    { axis: 'x' as const, rotation: [0, 0, -Math.PI / 2] },
    { axis: 'y' as const, rotation: [Math.PI / 2, 0, 0] },
    { axis: 'z' as const, rotation: [0, 0, 0] },
  ])('turns a cylinder lying along $axis', ({ axis, rotation }) => {
    const r = row('c', { shape: 'cylinder', length: 50, width: 50, height: 100 })
    expect(unit_transform(at(r, 1, 0, 0, 0, 1, { cylinderAxis: axis }), r).rotation).toEqual(rotation)
  })
})

describe('fit_zoom', () => {
  const body = { length: 1200, width: 240, height: 260 }
  it.each([
    { view: 'top' as const, want: Math.min(1000 / (12 * 1.2 + 0.6), 600 / (2.4 * 1.25 + 0.6)) },
    { view: 'side' as const, want: Math.min(1000 / (12 * 1.2 + 0.6), 600 / ((2.6 + 0.08 * 2.4) * 1.25 + 0.6)) },
    { view: 'door' as const, want: Math.min(1000 / (2.4 * 1.2 + 0.6), 600 / ((2.6 + 0.08 * 12) * 1.25 + 0.6)) },
    { view: 'perspective' as const, want: Math.min(1000 / ((14.4 / Math.SQRT2) * 1.2 + 0.6), 600 / ((14.4 * 0.33 + 0.89 * 2.6) * 1.25 + 0.6)) },
  ])('fits the $view view', ({ view, want }) => {
    expect(fit_zoom(view, body, 1000, 600, 1)).toBeCloseTo(want, 9)
    expect(fit_zoom(view, body, 1000, 600, 2)).toBeCloseTo(2 * want, 9)
  })

  it('raises the camera with the body and looks at its mid height', () => {
    expect(camera_pose('side', body)).toEqual({ position: [0, 2 + 1.3 - 0.9, 20], target: [0, 1.3, 0] })
  })
})

describe('labels', () => {
  it('shortens long names only when asked', () => {
    expect(unit_label_text({ name: 'Storage systems A' }, { step: 7, instance: 2 }, true)).toBe('Storage A · #7')
    expect(unit_label_text({ name: 'Storage systems A' }, { step: 7, instance: 2 }, false)).toBe('Storage systems A · #7')
  })
  it('carries the unit number instead of the step when asked, as the editor names units', () => {
    expect(unit_label_text({ name: 'Box' }, { step: 7, instance: 2 }, false, 'instance')).toBe('Box · #2')
  })
  it('finds CJK text', () => {
    expect(needs_cjk_font('箱子 · #1')).toBe(true)
    expect(needs_cjk_font('Box · #1')).toBe(false)
  })
  it('keeps the screen size under an orthographic zoom', () => {
    expect(label_world_size({ width: 100, height: 44, screenScale: 0.5 }, { orthographic: true, zoom: 50 })).toEqual([1, 0.44])
  })
})

describe('with_ghost_label', () => {
  const fridge = row('fridge', { name: 'Fridge', quantity: 2 })
  const carton = row('carton', { name: 'Carton', quantity: 3 })
  const placed = [at(fridge, 1, 0, 0, 0, 1), at(fridge, 2, 0, 80, 0, 2)]
  const rows = new Map([fridge, carton].map((r) => [r.id, r] as const))
  const specs = unit_label_specs({ placements: placed, rows, instanced: false, solo: placed[0]!, selected: 'fridge:1', labels: false, editing: true })
  it.each([
    { name: 'a new carton placed while a fridge is selected is named as the carton', draft: at(carton, 1, 100, 0, 0, 3), row: carton, want: 'Carton · #1' },
    { name: 'the moved unit keeps its own name and number', draft: { ...placed[1]!, x: 120 }, row: fridge, want: 'Fridge · #2' },
  ])('$name', ({ draft, row: r, want }) => {
    const { units, ghost } = with_ghost_label(specs, { draft, row: r })
    expect(ghost).toMatchObject({ text: want, chosen: true, placement: draft })
    expect(units.filter((s) => s.chosen)).toEqual([])
  })

  it('leaves the labels as they are without a ghost', () => {
    expect(with_ghost_label(specs, null)).toEqual({ units: specs, ghost: null })
  })
})
