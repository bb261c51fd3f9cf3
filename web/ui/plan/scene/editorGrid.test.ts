import { describe, expect, it } from 'vitest'
import { editor_grid } from './editorGrid'

describe('editor_grid', () => {
  it('draws a line every step with whole metres major', () => {
    const grid = editor_grid({ length: 600, width: 240 }, 50)
    expect(grid.spacing).toBe(50)
    expect(grid.across.map((l) => l.at)).toEqual([0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600])
    expect(grid.along.filter((l) => l.major).map((l) => l.at)).toEqual([0, 100, 200])
  })

  it('draws inch steps with whole feet major in imperial units', () => {
    const grid = editor_grid({ length: 1360, width: 248 }, 2.54 * 6, 'imperial')
    expect(grid.spacing).toBeCloseTo(15.24, 9)
    expect(grid.along.filter((l) => l.major).map((l) => l.at)).toEqual([0, 30.48, 60.96, 91.44, 121.92, 152.4, 182.88, 213.36, 243.84])
    expect(grid.across.length).toBe(90)
  })

  it.each([
    { name: 'a 1 cm step on a 40-foot floor widens to keep about 500 lines', body: { length: 1203, width: 235 }, step: 1, spacing: 3 },
    { name: 'an invalid step counts as 10', body: { length: 600, width: 240 }, step: 0, spacing: 10 },
  ])('$name', ({ body, step, spacing }) => {
    const grid = editor_grid(body, step)
    expect(grid.spacing).toBe(spacing)
    expect(grid.across.length + grid.along.length).toBeLessThanOrEqual(510)
  })
})
