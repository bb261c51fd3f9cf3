import { describe, expect, it } from 'vitest'
import { GROUND_Y, shadow_frame, SUN_POSITION } from './shadowFrame'

const distance = Math.hypot(...SUN_POSITION)
const d = SUN_POSITION.map((v) => v / distance)

/** Where a point falls in the light's camera: its distance from the light's axis and its depth. */
function inLight(p: number[]): { lateral: number; depth: number } {
  const along = p[0]! * d[0]! + p[1]! * d[1]! + p[2]! * d[2]!
  return { lateral: Math.sqrt(p[0]! ** 2 + p[1]! ** 2 + p[2]! ** 2 - along ** 2), depth: distance - along }
}

describe('the shadow camera', () => {
  it.each([
    { name: 'a van', body: [4.2, 2.1, 2.2] },
    { name: "a 40' container", body: [12.03, 2.35, 2.39] },
    { name: 'a 13.6 m trailer', body: [13.6, 2.48, 2.7] },
    { name: 'a flat, wide body', body: [3, 3, 0.4] },
  ])('holds $name, its floor slab and the shadows it throws on the ground', ({ body: [l, w, h] }) => {
    const frame = shadow_frame(l!, w!, h!)
    const points: number[][] = []
    for (const x of [-l! / 2 - 0.035, l! / 2 + 0.035])
      for (const z of [-w! / 2 - 0.035, w! / 2 + 0.035])
        for (const y of [GROUND_Y, h!]) {
          points.push([x, y, z])
          // Any point of the body sends its shadow along the light down to the ground.
          const t = (y - GROUND_Y) / d[1]!
          points.push([x - t * d[0]!, GROUND_Y, z - t * d[2]!])
        }
    for (const p of points) {
      const { lateral, depth } = inLight(p)
      expect(lateral).toBeLessThan(frame.half)
      expect(depth).toBeGreaterThan(frame.near)
      expect(depth).toBeLessThan(frame.far)
    }
  })

  it('spends the map on the body: a small body gets a much smaller camera than the old ±10 m one', () => {
    const van = shadow_frame(4.2, 2.1, 2.2)
    expect(van.half).toBeLessThan(5)
    expect(van.far - van.near).toBeLessThan(10)
    // The bias keeps its size along the light whatever the depth range.
    expect(van.bias * (van.far - van.near)).toBeCloseTo(-0.0005 * 39.5, 6)
  })
})
