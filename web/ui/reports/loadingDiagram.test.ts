import { describe, expect, it } from 'vitest'
import type { Placement } from '../../engine/core/model'
import { at, body, row } from '../../tests/planner/fixtures'
import { draw_loading_diagram, place_badges, view_height, type LoadingDiagramRequest } from './loadingDiagram'

const r = row('a', { name: '<Bolts & Nuts>', length: 100, width: 50, height: 40 })
const vehicle = body()
const base = (placements: Placement[], over: Partial<LoadingDiagramRequest> = {}): LoadingDiagramRequest => ({
  vehicles: [vehicle],
  vehicle: 0,
  view: 'top',
  width: 1200,
  height: 400,
  placements,
  rows: new Map([[r.id, r]]),
  ...over,
})
const one = [at(r, 1, 0, 0, 0, 1)]

describe('draw_loading_diagram', () => {
  it.each([
    { name: 'a vehicle index out of range', req: base(one, { vehicle: 1 }) },
    { name: 'a width below 240 pixels', req: base(one, { width: 239 }) },
    { name: 'a height above 2,400 pixels', req: base(one, { height: 2401 }) },
    { name: 'an unknown view', req: base(one, { view: 'front' as never }) },
    { name: 'a unit below the floor', req: base([at(r, 1, 0, 0, -0.01, 1)]) },
    { name: 'a unit past the door', req: base([at(r, 1, 500.01, 0, 0, 1)]) },
    { name: 'a malformed placement', req: base([{ ...at(r, 1, 0, 0, 0, 1), x: Number.NaN }]) },
    { name: 'badges that cannot fit', req: base(Array.from({ length: 20 }, (_, i) => at(r, i + 1, 0, 0, 0, i + 1)), { width: 600, highlight: new Set(Array.from({ length: 20 }, (_, i) => `a:${i + 1}`)) }) },
  ])('refuses $name', ({ req }) => expect(() => draw_loading_diagram(req)).toThrow('Не удалось построить схему для отчёта'))

  it('accepts a unit touching the walls within the tolerance and escapes its name', () => {
    const svg = draw_loading_diagram(base([at(r, 1, 500.0005, 190, 0, 1)]))
    expect(svg).toContain('&lt;Bolts &amp; Nuts&gt; #1')
    expect(svg).not.toContain('<Bolts')
  })

  it('draws every shape inside its view box', () => {
    const placements = [at(r, 1, 0, 0, 0, 1), at(r, 2, 500, 190, 200, 2)]
    for (const view of ['top', 'side'] as const) {
      const svg = draw_loading_diagram(base(placements, { view, highlight: new Set(['a:2']) }))
      for (const m of svg.matchAll(/<rect x="([\d.-]+)" y="([\d.-]+)" width="([\d.]+)" height="([\d.]+)"/g)) {
        const [x, y, w, h] = m.slice(1).map(Number) as [number, number, number, number]
        expect(x).toBeGreaterThanOrEqual(0)
        expect(y).toBeGreaterThanOrEqual(0)
        expect(x + w).toBeLessThanOrEqual(1200)
        expect(y + h).toBeLessThanOrEqual(400)
      }
    }
  })
})

describe('place_badges', () => {
  it('keeps badges apart and inside the margins, in the order of their units', () => {
    const badges = place_badges([{ step: 2, centre: 60 }, { step: 1, centre: 58 }, { step: 3, centre: 1190 }], 1200)!
    expect(badges.map((b) => b.step)).toEqual([1, 2, 3])
    for (let i = 1; i < badges.length; i++) expect(badges[i]!.x - badges[i - 1]!.x).toBeGreaterThanOrEqual(badges[i - 1]!.width + 12)
    expect(badges[0]!.x).toBeGreaterThanOrEqual(56)
    expect(badges.at(-1)!.x + badges.at(-1)!.width).toBeLessThanOrEqual(1200 - 56)
  })

  it.each([
    { width: 600, cross: 240, length: 10000, want: 180 },
    { width: 600, cross: 240, length: 1360, want: 226 },
    { width: 1200, cross: 240, length: 600, want: 571 },
    { width: 1200, cross: 240, length: 100, want: 700 },
  ])('view height $want', ({ width, cross, length, want }) => expect(view_height(width, cross, length)).toBe(want))
})
