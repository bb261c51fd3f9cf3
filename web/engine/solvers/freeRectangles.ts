// The free floor of one container as its maximal empty rectangles, kept as box units are placed on the
// floor. A box can stand on the floor only inside one of them (less the tolerance), so the packer offers floor
// grid rows only where a rectangle large enough for the unit lies; a full floor costs no row at all.

interface Rect {
  x0: number
  y0: number
  x1: number
  y1: number
}

/** Above this many rectangles the floor is too fragmented for the bookkeeping to pay; it then answers "anywhere". */
const MAX_RECTANGLES = 3000

export class FreeRectangles {
  private rects: Rect[]
  private gaveUp = false

  constructor(length: number, width: number) {
    this.rects = [{ x0: 0, y0: 0, x1: length, y1: width }]
  }

  /** Takes an obstacle footprint out of the free floor. */
  occupy(x0: number, y0: number, x1: number, y1: number): void {
    if (this.gaveUp || !(x1 > x0 && y1 > y0)) return
    const kept: Rect[] = []
    const pieces: Rect[] = []
    for (const r of this.rects) {
      if (!(x0 < r.x1 && x1 > r.x0 && y0 < r.y1 && y1 > r.y0)) {
        kept.push(r)
        continue
      }
      if (x0 > r.x0) pieces.push({ x0: r.x0, y0: r.y0, x1: x0, y1: r.y1 })
      if (x1 < r.x1) pieces.push({ x0: x1, y0: r.y0, x1: r.x1, y1: r.y1 })
      if (y0 > r.y0) pieces.push({ x0: r.x0, y0: r.y0, x1: r.x1, y1: y0 })
      if (y1 < r.y1) pieces.push({ x0: r.x0, y0: y1, x1: r.x1, y1: r.y1 })
    }
    // Keep only maximal pieces: a piece inside a kept rectangle or inside another piece adds nothing.
    const inside = (a: Rect, b: Rect) => a.x0 >= b.x0 && a.x1 <= b.x1 && a.y0 >= b.y0 && a.y1 <= b.y1
    const maximal = pieces.filter((p, i) => !kept.some((k) => inside(p, k)) && !pieces.some((q, j) => j !== i && inside(p, q) && (!inside(q, p) || j < i)))
    this.rects = [...kept, ...maximal]
    if (this.rects.length > MAX_RECTANGLES) this.gaveUp = true
  }

  /**
   * The corner x ranges [a0, b0, a1, b1, ...] at which a footprint of at least `length` × `width` fits inside
   * some free rectangle, widened by `slack` on each side; null when the answer is not known.
   */
  cornerRanges(length: number, width: number, slack: number): number[] | null {
    if (this.gaveUp) return null
    const ranges: [number, number][] = []
    for (const r of this.rects) {
      if (r.x1 - r.x0 >= length - 2 * slack && r.y1 - r.y0 >= width - 2 * slack) ranges.push([r.x0 - slack, r.x1 - length + slack])
    }
    ranges.sort((a, b) => a[0] - b[0])
    const merged: number[] = []
    for (const [a, b] of ranges) {
      const last = merged.length - 1
      if (last > 0 && a <= merged[last]!) merged[last] = Math.max(merged[last]!, b)
      else merged.push(a, b)
    }
    return merged
  }
}
