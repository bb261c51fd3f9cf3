import { describe, expect, it } from 'vitest'
import type { PalletRecord } from '../../engine/core/model'
import { palletRow } from '../../tests/planner/fixtures'
import { pallet_diagram_band, pallet_diagram_svg } from './palletDiagram'

const record = (count: number): PalletRecord => structuredClone(palletRow('pal', count).pallet!)

function rects(svg: string) {
  return [...svg.matchAll(/<rect x="([\d.-]+)" y="([\d.-]+)" width="([\d.]+)" height="([\d.]+)"/g)].map((m) => m.slice(1).map(Number) as [number, number, number, number])
}

describe('pallet_diagram_svg', () => {
  it.each(['top', 'side'] as const)('draws the deck and every carton inside the 1,200 × 400 picture, seen from the %s', (view) => {
    const svg = pallet_diagram_svg(record(5), view)
    const drawn = rects(svg)
    // The deck and five cartons.
    expect(drawn).toHaveLength(6)
    for (const [x, y, w, h] of drawn) {
      expect(x).toBeGreaterThanOrEqual(0)
      expect(y).toBeGreaterThanOrEqual(0)
      expect(x + w).toBeLessThanOrEqual(1200)
      expect(y + h).toBeLessThanOrEqual(400)
    }
    expect([...svg.matchAll(/>(\d+)<\/text>/g)].map((m) => Number(m[1])).sort()).toEqual([1, 2, 3, 4, 5])
  })

  it.each(['top', 'side'] as const)('prints only the band that holds the pallet, seen from the %s, with every carton inside it', (view) => {
    const pallet = record(5)
    const band = pallet_diagram_band(pallet, view)
    const svg = pallet_diagram_svg(pallet, view, 'band')
    expect(svg).toContain(`viewBox="${band.x} 0 ${band.width} 400"`)
    // From above a EUR deck fills less than half the drawing's width; a low load seen from the side may fill it.
    if (view === 'top') expect(band.width).toBeLessThan(600)
    for (const [x, , w] of rects(svg)) {
      expect(x).toBeGreaterThanOrEqual(band.x)
      expect(x + w).toBeLessThanOrEqual(band.x + band.width + 0.01)
    }
  })

  it('keeps the whole width for a pallet as long as the drawing', () => {
    const pallet = record(1)
    pallet.spec.length = 400
    expect(pallet_diagram_band(pallet, 'top')).toEqual({ x: 0, width: 1200 })
  })

  it('stands the cartons on the deck in the side view', () => {
    const [deck, carton] = rects(pallet_diagram_svg(record(1), 'side'))
    expect(carton![1] + carton![3]).toBeCloseTo(deck![1], 1)
  })

  it('escapes a carton name in its tooltip', () => {
    const pallet = record(2)
    for (const item of pallet.items) item.cargo.name = '<Bolts & Nuts>'
    const svg = pallet_diagram_svg(pallet, 'top')
    expect(svg).toContain('<title>&lt;Bolts &amp; Nuts&gt; #1</title>')
    expect(svg).not.toContain('<Bolts')
  })

  it.each([
    { name: 'two cartons in one place', spoil: (p: PalletRecord) => (p.items[1]!.placement.x = 0) },
    { name: 'a carton past the deck edge', spoil: (p: PalletRecord) => (p.items[0]!.placement.x = 100) },
    { name: 'a stored mass that does not match the cartons', spoil: (p: PalletRecord) => (p.knownWeight += 1) },
  ])('refuses a pallet with $name', ({ spoil }) => {
    const pallet = record(2)
    spoil(pallet)
    expect(() => pallet_diagram_svg(pallet, 'top')).toThrow('Сборка паллеты не прошла проверку. Исходный груз сохранён.')
  })
})
