import { describe, expect, it } from 'vitest'
import { translate } from '../../../engine/i18n'
import { ghost_measures } from './ghostMeasures'

// A 600 × 240 × 240 body with a 120 × 80 × 100 cm unit at (100, 5, 50): 5 cm from the left wall.
const body = { length: 600, width: 240, height: 240 }
const draft = { x: 100, y: 5, z: 50, length: 120, width: 80, height: 100 }

describe('ghost_measures', () => {
  it('lays the footprint under the unit and the three dimension lines 12 cm off it', () => {
    const m = ghost_measures(draft, body, false)
    expect(m.footprint).toEqual({ x: 100, y: 5, length: 120, width: 80 })
    expect(m.dimensions.map((l) => [translate('en', l.label!), l.value, l.from, l.to])).toEqual([
      ['Length · {p0} cm', 120, [100, -7, 50], [220, -7, 50]],
      ['Width · {p0} cm', 80, [88, 5, 50], [88, 85, 50]],
      ['Height · {p0} cm', 100, [88, -7, 50], [88, -7, 150]],
    ])
    expect(m.gaps).toEqual([])
  })

  it('runs the gap lines through the centre to every boundary and labels only gaps over 10 cm', () => {
    const gaps = ghost_measures(draft, body, true).gaps.map((l) => [l.label && translate('en', l.label), l.value, l.from, l.to])
    expect(gaps).toEqual([
      ['To closed end · {p0} cm', 100, [0, 45, 100], [100, 45, 100]],
      ['To door · {p0} cm', 380, [220, 45, 100], [600, 45, 100]],
      [null, 5, [160, 0, 100], [160, 5, 100]],
      ['To wall · {p0} cm', 155, [160, 85, 100], [160, 240, 100]],
      ['To ceiling · {p0} cm', 90, [160, 45, 150], [160, 45, 240]],
      ['Above floor · {p0} cm', 50, [160, 45, 0], [160, 45, 50]],
    ])
  })

  it('draws no line down to the floor for a unit standing on it', () => {
    expect(ghost_measures({ ...draft, z: 0 }, body, true).gaps.map((l) => l.value)).toEqual([100, 380, 5, 155, 140])
  })
})
