import { describe, expect, it } from 'vitest'
import { body, row } from '../../tests/planner/fixtures'
import { isometric_svg } from './isometric'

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
})
