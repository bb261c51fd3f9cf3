// Places the step numbers of a picture so that none covers another: each number sits at its unit
// when it is free there, else at the nearest free spot around it, tied to its unit by a leader line.
// A number with no free spot near its unit (a unit buried in a dense stack) is left out rather than
// printed over its neighbours, where neither could be read.

export interface LabelRequest {
  text: string
  /** Where the number belongs: the middle of its baseline, in picture units. */
  x: number
  y: number
}

export interface PlacedLabel extends LabelRequest {
  /** The unit's point, when the number sits away from it and needs a leader line. */
  leaderFrom?: { x: number; y: number }
}

export interface Box {
  left: number
  top: number
  right: number
  bottom: number
}

/** The box a number of this text takes at a font size, baseline centred at (x, y). */
export function label_box(text: string, x: number, y: number, size: number): Box {
  const half = ([...text].length * 0.58 * size + 0.3 * size) / 2
  return { left: x - half, top: y - 0.82 * size, right: x + half, bottom: y + 0.18 * size }
}

const overlaps = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom

// Up first: above a load is where a picture has free room.
const DIRECTIONS: readonly [number, number][] = [
  [0, -1],
  [1, -1],
  [-1, -1],
  [1, 0],
  [-1, 0],
  [1, 1],
  [-1, 1],
  [0, 1],
]
/** How many rings of spots around its unit a number tries. */
const RINGS = 4

const inside = (a: Box, b: Box) => a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom

/**
 * The numbers placed in the order given (earlier ones keep the better spots), each inside `within`
 * and clear of the boxes `kept` (another text of the picture).
 */
export function place_labels(requests: readonly LabelRequest[], size: number, within: Box, kept: readonly Box[] = []): PlacedLabel[] {
  const taken: Box[] = [...kept]
  const placed: PlacedLabel[] = []
  for (const request of requests) {
    const box = label_box(request.text, request.x, request.y, size)
    const stepX = (box.right - box.left) * 0.75
    const stepY = (box.bottom - box.top) * 0.75
    const spots: [number, number][] = [[0, 0]]
    for (let ring = 1; ring <= RINGS; ring++) for (const [dx, dy] of DIRECTIONS) spots.push([dx * ring * stepX, dy * ring * stepY])
    for (const [dx, dy] of spots) {
      const at = label_box(request.text, request.x + dx, request.y + dy, size)
      if (!inside(at, within) || taken.some((other) => overlaps(at, other))) continue
      taken.push(at)
      const moved = Math.hypot(dx / stepX, dy / stepY) > 1
      placed.push({ ...request, x: request.x + dx, y: request.y + dy, ...(moved ? { leaderFrom: { x: request.x, y: request.y } } : {}) })
      break
    }
  }
  return placed
}
