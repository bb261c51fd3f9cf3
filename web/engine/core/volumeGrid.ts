// A uniform grid over the space of one container's placements, so that a unit is compared only with the
// units that come near it in plan and in height. Stacks many units high share one footprint: a grid over
// the floor alone would hand every unit of a stack to each query about one of them.

import type { Placement } from './model'

/** A box as the placements give it: corner and size. */
export type Extent = Pick<Placement, 'x' | 'y' | 'z' | 'length' | 'width' | 'height'>

const MAX_CELLS_PER_AXIS = 512
/** Cells per box at most, so that a sparse container does not make a huge grid. */
const CELLS_PER_BOX = 8

function finiteBox(b: Extent): boolean {
  return [b.x, b.y, b.z, b.length, b.width, b.height].every(Number.isFinite) && b.length >= 0 && b.width >= 0 && b.height >= 0
}

interface Axis {
  start: number
  span: number
  count: number
  cell: number
}

function axisOf(min: number, max: number, mean: number): Axis {
  const span = Math.max(max - min, 1e-9)
  const count = Math.max(1, Math.min(MAX_CELLS_PER_AXIS, Math.floor(span / Math.max(mean, 1e-6))))
  return { start: min, span, count, cell: span / count }
}

function cellOn(axis: Axis, v: number): number {
  const i = Math.floor((v - axis.start) / axis.cell)
  return Number.isNaN(i) ? 0 : Math.max(0, Math.min(axis.count - 1, i))
}

export class VolumeGrid {
  /** Cell c holds items[cellStart[c] .. cellStart[c + 1]). */
  private readonly cellStart: Int32Array
  private readonly items: Int32Array
  /** Boxes that are not finite are offered to every query. */
  private readonly everywhere: number[] = []
  private readonly stamps: Uint32Array
  private stamp = 0
  private readonly ax: Axis
  private readonly ay: Axis
  private readonly az: Axis

  /** `pad` widens every box in plan and `padZ` in height, so that queries also find boxes within those distances. */
  constructor(boxes: readonly Extent[], pad: number, padZ: number) {
    const min = [Infinity, Infinity, Infinity]
    const max = [-Infinity, -Infinity, -Infinity]
    const sum = [0, 0, 0]
    let finite = 0
    for (const b of boxes) {
      if (!finiteBox(b)) continue
      const lo = [b.x, b.y, b.z]
      const size = [b.length, b.width, b.height]
      for (let a = 0; a < 3; a++) {
        min[a] = Math.min(min[a]!, lo[a]!)
        max[a] = Math.max(max[a]!, lo[a]! + size[a]!)
        sum[a]! += size[a]!
      }
      finite += 1
    }
    if (finite === 0) {
      min.fill(0)
      max.fill(1)
    }
    const mean = (a: number) => (finite > 0 ? sum[a]! / finite : max[a]! - min[a]!)
    this.ax = axisOf(min[0]!, max[0]!, mean(0))
    this.ay = axisOf(min[1]!, max[1]!, mean(1))
    this.az = axisOf(min[2]!, max[2]!, mean(2))
    // A grid too large for its boxes is made coarser along its finest axis until it fits.
    const budget = Math.max(64, CELLS_PER_BOX * boxes.length)
    const axes = [this.ax, this.ay, this.az]
    while (this.ax.count * this.ay.count * this.az.count > budget) {
      const most = axes.reduce((a, b) => (b.count > a.count ? b : a))
      most.count = Math.max(1, Math.floor(most.count / 2))
      most.cell = most.span / most.count
    }
    this.stamps = new Uint32Array(boxes.length)

    const nx = this.ax.count
    const nxy = nx * this.ay.count
    const cells = nxy * this.az.count
    const counts = new Int32Array(cells + 1)
    const ranges = new Int32Array(boxes.length * 6)
    for (let i = 0; i < boxes.length; i++) {
      const b = boxes[i]!
      const r = 6 * i
      if (!finiteBox(b)) {
        this.everywhere.push(i)
        // An empty range: the box sits in no cell.
        ranges[r] = 1
        continue
      }
      ranges[r] = cellOn(this.ax, b.x - pad)
      ranges[r + 1] = cellOn(this.ax, b.x + b.length + pad)
      ranges[r + 2] = cellOn(this.ay, b.y - pad)
      ranges[r + 3] = cellOn(this.ay, b.y + b.width + pad)
      ranges[r + 4] = cellOn(this.az, b.z - padZ)
      ranges[r + 5] = cellOn(this.az, b.z + b.height + padZ)
      for (let h = ranges[r + 4]!; h <= ranges[r + 5]!; h++)
        for (let j = ranges[r + 2]!; j <= ranges[r + 3]!; j++) for (let k = ranges[r]!; k <= ranges[r + 1]!; k++) counts[h * nxy + j * nx + k + 1]! += 1
    }
    for (let c = 0; c < cells; c++) counts[c + 1]! += counts[c]!
    this.cellStart = counts
    this.items = new Int32Array(counts[cells]!)
    const fill = counts.slice(0, cells)
    for (let i = 0; i < boxes.length; i++) {
      const r = 6 * i
      for (let h = ranges[r + 4]!; h <= ranges[r + 5]!; h++)
        for (let j = ranges[r + 2]!; j <= ranges[r + 3]!; j++) for (let k = ranges[r]!; k <= ranges[r + 1]!; k++) this.items[fill[h * nxy + j * nx + k]!++] = i
    }
  }

  /**
   * Appends to `out`, once each, every box whose padded extent may touch box b, and returns `out`. A box
   * that is not finite is compared with every box.
   */
  near(b: Extent, out: number[] = []): number[] {
    for (const i of this.everywhere) out.push(i)
    if (!finiteBox(b)) {
      for (let i = 0; i < this.stamps.length; i++) if (!this.everywhere.includes(i)) out.push(i)
      return out
    }
    this.stamp += 1
    if (this.stamp === 0xffffffff) {
      this.stamps.fill(0)
      this.stamp = 1
    }
    const stamp = this.stamp
    const { cellStart, items, stamps } = this
    const nx = this.ax.count
    const nxy = nx * this.ay.count
    const i0 = cellOn(this.ax, b.x)
    const i1 = cellOn(this.ax, b.x + b.length)
    const j0 = cellOn(this.ay, b.y)
    const j1 = cellOn(this.ay, b.y + b.width)
    const h0 = cellOn(this.az, b.z)
    const h1 = cellOn(this.az, b.z + b.height)
    for (let h = h0; h <= h1; h++) {
      for (let j = j0; j <= j1; j++) {
        for (let k = i0; k <= i1; k++) {
          const c = h * nxy + j * nx + k
          for (let n = cellStart[c]!, end = cellStart[c + 1]!; n < end; n++) {
            const i = items[n]!
            if (stamps[i] === stamp) continue
            stamps[i] = stamp
            out.push(i)
          }
        }
      }
    }
    return out
  }
}
