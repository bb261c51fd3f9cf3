import { describe, expect, it } from 'vitest'
import { body, row } from '../../tests/planner/fixtures'
import { isometric_svg, place_step_labels } from './isometric'

const PT_MM = 0.352778

/** The printed size in points of the step numbers and of "Doors →", on the 178 mm wide picture. */
function printedSizes(length: number, doors: string) {
  const box = row('a', { length: 100, width: 100, height: 100 })
  const svg = isometric_svg(body({ length, width: 240, height: 240 }), [{ unitId: 'a:1', cargoId: 'a', instance: 1, container: 0, x: 0, y: 0, z: 0, length: 100, width: 100, height: 100, step: 1 }], new Map([['a', box]]), doors)
  const [, , , w, h] = /viewBox="(\S+) (\S+) (\S+) (\S+)"/.exec(svg)!.map(Number)
  const mmPerUnit = (178 / 1200) * Math.min(1200 / w!, 370 / h!)
  const sizes = [...svg.matchAll(/font-size="([\d.]+)"/g)].map((m) => (Number(m[1]) * mmPerUnit) / PT_MM)
  return { step: sizes[0]!, doors: sizes[1]! }
}

describe('isometric_svg', () => {
  it.each([
    ['a van', 420],
    ['a 40 ft container', 1203],
    ['a 13.6 m trailer', 1360],
  ])('prints the step numbers at 8 pt and "Doors →" at 10 pt for %s', (_, length) => {
    const { step, doors } = printedSizes(length, 'Doors →')
    expect(step).toBeCloseTo(8, 1)
    expect(doors).toBeCloseTo(10, 1)
  })

  it('sets a longer doors word smaller so that it stays inside the picture', () => {
    expect(printedSizes(1360, 'Portes de chargement →').doors).toBeLessThan(10)
  })

  it('moves the numbers of stacked units apart, keeps the first step in place, and never lets two overlap', () => {
    // Three numbers of a stack one above the other, closer than a line, and one far away.
    const placed = place_step_labels([{ x: 100, y: 50, step: 2 }, { x: 101, y: 54, step: 1 }, { x: 100, y: 58, step: 3 }, { x: 400, y: 50, step: 4 }], 10)
    expect(placed.find((l) => l.step === 1)).toEqual({ x: 101, y: 54, step: 1 })
    expect(placed.find((l) => l.step === 4)).toEqual({ x: 400, y: 50, step: 4 })
    expect(placed.map((l) => l.step).sort()).toEqual([1, 2, 3, 4])
    for (const [i, a] of placed.entries()) for (const b of placed.slice(i + 1)) expect(Math.abs(a.x - b.x) >= 9 || Math.abs(a.y - b.y) >= 11 - 1e-9).toBe(true)
  })

  it('draws each step number once in a packed container', () => {
    const box = row('a', { length: 40, width: 40, height: 30 })
    const placements = Array.from({ length: 27 }, (_, i) => ({ unitId: `a:${i + 1}`, cargoId: 'a', instance: i + 1, container: 0, x: (i % 3) * 40, y: (Math.floor(i / 3) % 3) * 40, z: Math.floor(i / 9) * 30, length: 40, width: 40, height: 30, step: i + 1 }))
    const svg = isometric_svg(body({ length: 1203, width: 235, height: 239 }), placements, new Map([['a', box]]), 'Doors →')
    const drawn = [...svg.matchAll(/<text x="([\d.-]+)" y="([\d.-]+)" [^>]*font-size="([\d.]+)"[^>]*>(\d+)<\/text>/g)].map((m) => ({ x: Number(m[1]), y: Number(m[2]), size: Number(m[3]), step: Number(m[4]) }))
    expect(new Set(drawn.map((d) => d.step)).size).toBe(drawn.length)
    // Stacked three high and three deep, the numbers would fall on each other where they stood.
    expect(drawn.length).toBeGreaterThan(9)
    for (const [i, a] of drawn.entries()) {
      for (const b of drawn.slice(i + 1)) expect(Math.abs(a.x - b.x) >= (0.3 * (String(a.step).length + String(b.step).length) + 0.3) * a.size - 1e-6 || Math.abs(a.y - b.y) >= 1.1 * a.size - 1e-6, `${a.step} and ${b.step}`).toBe(true)
    }
  })
})
