// A uniform grid over the floor plan of one container's placements, so that the checks compare each unit
// only with the units whose footprints come near it instead of with every unit of the container.

export interface Footprint {
  x: number
  y: number
  length: number
  width: number
}

const MAX_CELLS_PER_AXIS = 512

export class FootprintGrid {
  /** Cell c holds items[cellStart[c] .. cellStart[c + 1]). */
  private readonly cellStart: Int32Array
  private readonly items: Int32Array
  /** Footprints that are not finite rectangles are offered to every query. */
  private readonly everywhere: number[] = []
  private readonly stamps: Uint32Array
  private stamp = 0
  private readonly x0: number
  private readonly y0: number
  private readonly cellX: number
  private readonly cellY: number
  private readonly nx: number
  private readonly ny: number
  private readonly count: number

  /** `pad` widens every footprint, so that queries also find units within that distance. */
  constructor(boxes: readonly Footprint[], pad: number) {
    this.count = boxes.length
    let minX = Infinity
    let minY = Infinity
    let maxX = -Infinity
    let maxY = -Infinity
    let sumLength = 0
    let sumWidth = 0
    let finite = 0
    for (const b of boxes) {
      if (!isRectangle(b)) continue
      minX = Math.min(minX, b.x)
      minY = Math.min(minY, b.y)
      maxX = Math.max(maxX, b.x + b.length)
      maxY = Math.max(maxY, b.y + b.width)
      sumLength += b.length
      sumWidth += b.width
      finite += 1
    }
    if (finite === 0) {
      minX = minY = 0
      maxX = maxY = 1
    }
    const spanX = Math.max(maxX - minX, 1e-9)
    const spanY = Math.max(maxY - minY, 1e-9)
    // About one unit footprint per cell, and no more cells than the units need.
    const meanLength = finite > 0 ? Math.max(sumLength / finite, 1e-6) : spanX
    const meanWidth = finite > 0 ? Math.max(sumWidth / finite, 1e-6) : spanY
    const limit = Math.min(MAX_CELLS_PER_AXIS, Math.max(1, Math.ceil(Math.sqrt(boxes.length) * 4)))
    this.nx = Math.max(1, Math.min(limit, Math.floor(spanX / meanLength)))
    this.ny = Math.max(1, Math.min(limit, Math.floor(spanY / meanWidth)))
    this.x0 = minX
    this.y0 = minY
    this.cellX = spanX / this.nx
    this.cellY = spanY / this.ny
    this.stamps = new Uint32Array(boxes.length)

    const cells = this.nx * this.ny
    const counts = new Int32Array(cells + 1)
    const ranges: Int32Array = new Int32Array(boxes.length * 4)
    boxes.forEach((b, i) => {
      if (!isRectangle(b)) {
        this.everywhere.push(i)
        ranges[4 * i] = 1
        ranges[4 * i + 1] = 0
        return
      }
      const i0 = this.cellOfX(b.x - pad)
      const i1 = this.cellOfX(b.x + b.length + pad)
      const j0 = this.cellOfY(b.y - pad)
      const j1 = this.cellOfY(b.y + b.width + pad)
      ranges.set([i0, i1, j0, j1], 4 * i)
      for (let j = j0; j <= j1; j++) for (let k = i0; k <= i1; k++) counts[j * this.nx + k + 1]! += 1
    })
    for (let c = 0; c < cells; c++) counts[c + 1]! += counts[c]!
    this.cellStart = counts
    this.items = new Int32Array(counts[cells]!)
    const fill = counts.slice(0, cells)
    for (let i = 0; i < boxes.length; i++) {
      const i0 = ranges[4 * i]!
      const i1 = ranges[4 * i + 1]!
      const j0 = ranges[4 * i + 2]!
      const j1 = ranges[4 * i + 3]!
      for (let j = j0; j <= j1; j++) for (let k = i0; k <= i1; k++) this.items[fill[j * this.nx + k]!++] = i
    }
  }

  private cellOfX(x: number): number {
    const i = Math.floor((x - this.x0) / this.cellX)
    return Number.isNaN(i) ? 0 : Math.max(0, Math.min(this.nx - 1, i))
  }

  private cellOfY(y: number): number {
    const j = Math.floor((y - this.y0) / this.cellY)
    return Number.isNaN(j) ? 0 : Math.max(0, Math.min(this.ny - 1, j))
  }

  /**
   * Appends to `out`, once each, every box whose padded footprint may touch the rectangle, and returns `out`.
   * Each call completes before it returns, so queries may be nested.
   */
  collect(x0: number, y0: number, x1: number, y1: number, out: number[] = []): number[] {
    for (const i of this.everywhere) out.push(i)
    if (!(Number.isFinite(x0) && Number.isFinite(y0) && Number.isFinite(x1) && Number.isFinite(y1))) {
      for (let i = 0; i < this.count; i++) if (!this.everywhere.includes(i)) out.push(i)
      return out
    }
    this.stamp += 1
    if (this.stamp === 0xffffffff) {
      this.stamps.fill(0)
      this.stamp = 1
    }
    const stamp = this.stamp
    const i0 = this.cellOfX(x0)
    const i1 = this.cellOfX(x1)
    const j0 = this.cellOfY(y0)
    const j1 = this.cellOfY(y1)
    const { cellStart, items, stamps } = this
    for (let j = j0; j <= j1; j++) {
      for (let k = i0; k <= i1; k++) {
        const c = j * this.nx + k
        for (let n = cellStart[c]!, end = cellStart[c + 1]!; n < end; n++) {
          const i = items[n]!
          if (stamps[i] === stamp) continue
          stamps[i] = stamp
          out.push(i)
        }
      }
    }
    return out
  }

  /** The boxes that may come within the pad of footprint b. */
  near(b: Footprint, out: number[] = []): number[] {
    return this.collect(b.x, b.y, b.x + b.length, b.y + b.width, out)
  }
}

function isRectangle(b: Footprint): boolean {
  return Number.isFinite(b.x) && Number.isFinite(b.y) && Number.isFinite(b.length) && Number.isFinite(b.width) && b.length >= 0 && b.width >= 0
}
