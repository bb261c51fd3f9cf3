import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import { VolumeGrid, type Extent } from './volumeGrid'

/** Whether two boxes, the stored one widened by the pads, overlap or touch: what a query must never miss. */
function reaches(stored: Extent, b: Extent, pad: number, padZ: number): boolean {
  return (
    stored.x - pad <= b.x + b.length &&
    b.x <= stored.x + stored.length + pad &&
    stored.y - pad <= b.y + b.width &&
    b.y <= stored.y + stored.width + pad &&
    stored.z - padZ <= b.z + b.height &&
    b.z <= stored.z + stored.height + padZ
  )
}

const size = fc.integer({ min: 0, max: 120 })
const box = fc.record({ x: fc.integer({ min: -50, max: 1400 }), y: fc.integer({ min: 0, max: 240 }), z: fc.integer({ min: 0, max: 260 }), length: size, width: size, height: size })

describe('VolumeGrid', () => {
  it('offers every box that comes within the pads, once', () => {
    fc.assert(
      fc.property(fc.array(box, { minLength: 1, maxLength: 80 }), fc.integer({ min: 0, max: 10 }), fc.integer({ min: 0, max: 3 }), (boxes, pad, padZ) => {
        const grid = new VolumeGrid(boxes, pad, padZ)
        for (const b of boxes) {
          const found = grid.near(b)
          expect(new Set(found).size).toBe(found.length)
          for (let j = 0; j < boxes.length; j++) if (reaches(boxes[j]!, b, pad, padZ)) expect(found).toContain(j)
        }
      }),
      { numRuns: 150 },
    )
  })

  it('finds the units right above and below in a tall stack and none further off', () => {
    const stack = Array.from({ length: 20 }, (_, i) => ({ x: 0, y: 0, z: i * 11.9, length: 48, width: 47, height: 11.9 }))
    const grid = new VolumeGrid(stack, 0.01, 0.01)
    expect(grid.near(stack[10]!).sort((a, b) => a - b)).toEqual([9, 10, 11])
  })

  it('reaches across the height pad', () => {
    // Boxes 10 high with 2 between them, so that cell boundaries fall in the gaps: a height pad of 3 reaches the next ones.
    const spaced = Array.from({ length: 20 }, (_, i) => ({ x: 0, y: 0, z: i * 12, length: 48, width: 47, height: 10 }))
    for (let i = 1; i < 19; i++) {
      expect(new VolumeGrid(spaced, 0, 3).near(spaced[i]!)).toEqual(expect.arrayContaining([i - 1, i, i + 1]))
    }
  })

  it('offers a box that is not finite to every query and every box to its own', () => {
    const boxes: Extent[] = [
      { x: 0, y: 0, z: 0, length: 10, width: 10, height: 10 },
      { x: 500, y: 0, z: 0, length: 10, width: 10, height: 10 },
      { x: Number.NaN, y: 0, z: 0, length: 10, width: 10, height: 10 },
    ]
    const grid = new VolumeGrid(boxes, 0, 0)
    expect(grid.near(boxes[0]!).sort()).toEqual([0, 2])
    expect(grid.near(boxes[2]!).sort()).toEqual([0, 1, 2])
  })
})
