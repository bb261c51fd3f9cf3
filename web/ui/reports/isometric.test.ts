import { describe, expect, it } from 'vitest'
import { body, row } from '../../tests/planner/fixtures'
import { isometric_svg } from './isometric'
import { label_box, place_labels } from './labelPlacement'
import { rowsById } from '../../engine/core/geometry'
import { sample_project, training_project } from '../../engine/core/records'
import { solve_plan } from '../../engine/solvers/solvePlan'
import type { Project } from '../../engine/core/model'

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

/** The first vehicle's picture of a planned project, and what it draws: the view box, the shapes' extent and the texts' boxes. */
function picture(project: Project) {
  const plan = solve_plan(project)
  const placements = plan.placements.filter((p) => p.container === 0)
  const svg = isometric_svg(project.equipment, placements, rowsById(project.cargo), 'Doors →')
  const [, , , w, h] = /viewBox="(\S+) (\S+) (\S+) (\S+)"/.exec(svg)!.map(Number)
  const points = [...svg.matchAll(/points="([^"]+)"/g)].flatMap((m) => m[1]!.split(' ').map((pair) => pair.split(',').map(Number) as [number, number]))
  const xs = points.map(([x]) => x)
  const ys = points.map(([, y]) => y)
  const texts = [...svg.matchAll(/<text x="([-\d.]+)" y="([-\d.]+)"[^>]*font-size="([\d.]+)"[^>]*text-anchor="(\w+)"[^>]*>([^<]+)<\/text>/g)].map(([, x, y, size, anchor, text]) => {
    const box = label_box(text!, Number(x), Number(y), Number(size))
    // "Doors →" ends at its x.
    return anchor === 'end' ? { ...box, left: box.left - (box.right - box.left) / 2, right: box.left + (box.right - box.left) / 2 } : box
  })
  return { w: w!, h: h!, spanX: Math.max(...xs) - Math.min(...xs), spanY: Math.max(...ys) - Math.min(...ys), texts, units: placements.length }
}

describe('isometric_svg fitted to its load', () => {
  it.each([
    ['the demo van of 30 boxes', () => training_project(0)],
    ['the machines job in a 40 ft container', () => sample_project(0)],
  ])('%s fills its frame', (_, make) => {
    const { w, h, spanX, spanY } = picture(make())
    expect(Math.max(spanX / w, spanY / h)).toBeGreaterThan(0.85)
  })

  it.each([
    ['the demo van of 30 boxes', () => training_project(0)],
    ['the machines job in a 40 ft container', () => sample_project(0)],
  ])('%s: no step number covers another or "Doors →"', (_, make) => {
    const { texts, units } = picture(make())
    const clash = (a: (typeof texts)[number], b: (typeof texts)[number]) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom
    for (const [i, a] of texts.entries()) for (const b of texts.slice(i + 1)) expect(clash(a, b)).toBe(false)
    // Every unit of these loads is in sight from above or has room beside it for its number.
    expect(texts.length).toBe(units + 1)
  })
})

describe('place_labels', () => {
  const within = { left: -100, top: -100, right: 100, bottom: 100 }
  it('keeps a free number at its unit and moves a second one at the same point beside it, with a leader', () => {
    const [first, second] = place_labels([{ text: '1', x: 0, y: 0 }, { text: '2', x: 0, y: 0 }], 10, within)
    expect(first).toEqual({ text: '1', x: 0, y: 0 })
    expect(second!.y).toBeLessThan(0)
    expect(label_box('2', second!.x, second!.y, 10).bottom).toBeLessThanOrEqual(label_box('1', 0, 0, 10).top)
  })

  it('leaves out a number with no free spot near its unit', () => {
    const tight = { left: -6, top: -10, right: 6, bottom: 3 }
    expect(place_labels([{ text: '1', x: 0, y: 0 }, { text: '2', x: 0, y: 0 }], 10, tight).map((l) => l.text)).toEqual(['1'])
  })

  it('keeps clear of the boxes it is given', () => {
    const [label] = place_labels([{ text: '7', x: 0, y: 0 }], 10, within, [label_box('Doors', 0, 0, 10)])
    expect(label!.x !== 0 || label!.y !== 0).toBe(true)
  })
})
