// A uniform grid over the floor plan of one container's placements, so that the checks compare each unit
// only with the units whose footprints come near it instead of with every unit of the container.

import type { Box } from './geometry'

const MAX_CELLS_PER_AXIS = 512

export class FootprintGrid {
  private readonly cells: number[][]
  /** Boxes with a non-finite footprint are offered to every query. */
  private readonly everywhere: number[] = []
  private readonly stamps: Uint32Array
  private stamp = 0
  private readonly x0: number
  private readonly y0: number
  private readonly cellX: number
  private readonly cellY: number
  private readonly nx: number
  private readonly ny: number

  /** `pad` widens every footprint, so that queries also find units within that distance. */
  constructor(boxes: readonly Box[], private readonly pad: number) {
    let minX = Infinity
    let minY = Infinity
    let maxX = -Infinity
    let maxY = -Infinity
    let sumLength = 0
    let sumWidth = 0
    let finite = 0
    for (const b of boxes) {
      if (!isFiniteBox(b)) continue
      minX = Math.min(minX, b.x)
      minY = Math.min(minY, b.y)
      maxX = Math.max(maxX, b.x + b.length)
      maxY = Math.max(maxY, b.y + b.width)
      sumLength += Math.abs(b.length)
      sumWidth += Math.abs(b.width)
      finite += 1
    }
    if (finite === 0) {
      minX = minY = 0
      maxX = maxY = 1
    }
    const spanX = Math.max(maxX - minX, 1e-9)
    const spanY = Math.max(maxY - minY, 1e-9)
    // About one unit per cell, and never more cells than units need.
    const meanLength = finite > 0 ? Math.max(sumLength / finite, 1e-6) : spanX
    const meanWidth = finite > 0 ? Math.max(sumWidth / finite, 1e-6) : spanY
    const limit = Math.min(MAX_CELLS_PER_AXIS, Math.max(1, Math.ceil(Math.sqrt(boxes.length) * 4)))
    this.nx = Math.max(1, Math.min(limit, Math.floor(spanX / meanLength)))
    this.ny = Math.max(1, Math.min(limit, Math.floor(spanY / meanWidth)))
    this.x0 = minX
    this.y0 = minY
    this.cellX = spanX / this.nx
    this.cellY = spanY / this.ny
    this.cells = Array.from({ length: this.nx * this.ny }, () => [])
    this.stamps = new Uint32Array(boxes.length)
    boxes.forEach((b, i) => {
      if (!isFiniteBox(b)) {
        this.everywhere.push(i)
        return
      }
      this.forCells(b.x - pad, b.y - pad, b.x + b.length + pad, b.y + b.width + pad, (cell) => cell.push(i))
    })
  }

  private forCells(x0: number, y0: number, x1: number, y1: number, visit: (cell: number[]) => void): void {
    const i0 = this.clampX(Math.floor((x0 - this.x0) / this.cellX))
    const i1 = this.clampX(Math.floor((x1 - this.x0) / this.cellX))
    const j0 = this.clampY(Math.floor((y0 - this.y0) / this.cellY))
    const j1 = this.clampY(Math.floor((y1 - this.y0) / this.cellY))
    for (let j = j0; j <= j1; j++) for (let i = i0; i <= i1; i++) visit(this.cells[j * this.nx + i]!)
  }

  private clampX(i: number): number {
    return Number.isNaN(i) ? 0 : Math.max(0, Math.min(this.nx - 1, i))
  }

  private clampY(j: number): number {
    return Number.isNaN(j) ? 0 : Math.max(0, Math.min(this.ny - 1, j))
  }

  /** Visits, once each, every box whose padded footprint may touch the rectangle. */
  query(x0: number, y0: number, x1: number, y1: number, visit: (index: number) => void): void {
    this.stamp += 1
    if (this.stamp === 0xffffffff) {
      this.stamps.fill(0)
      this.stamp = 1
    }
    const stamp = this.stamp
    for (const i of this.everywhere) visit(i)
    if (!(Number.isFinite(x0) && Number.isFinite(y0) && Number.isFinite(x1) && Number.isFinite(y1))) {
      for (let i = 0; i < this.stamps.length; i++) if (!this.everywhere.includes(i)) visit(i)
      return
    }
    this.forCells(x0, y0, x1, y1, (cell) => {
      for (const i of cell) {
        if (this.stamps[i] === stamp) continue
        this.stamps[i] = stamp
        visit(i)
      }
    })
  }

  /** Visits every box that may come within the pad of box b. */
  near(b: Box, visit: (index: number) => void): void {
    this.query(b.x, b.y, b.x + b.length, b.y + b.width, visit)
  }

  get padding(): number {
    return this.pad
  }
}

function isFiniteBox(b: Box): boolean {
  return Number.isFinite(b.x) && Number.isFinite(b.y) && Number.isFinite(b.length) && Number.isFinite(b.width) && b.length >= 0 && b.width >= 0
}
