// The loading plan's picture of one vehicle: an isometric SVG of the floor and the placed units with
// their step numbers. Pure: no DOM.
import type { CargoRow, Equipment, Placement } from '../../engine/core/model'
import { cylinderAxisOf } from '../../engine/core/readings'
import { escape_markup, safe_colour } from './markup'
import { label_box, place_labels, type LabelRequest, type PlacedLabel } from './labelPlacement'

type Point = [number, number]

/** A point in metres on the picture. */
function project_point(x: number, y: number, z: number): Point {
  return [100 + 70 * x + 25 * y, 170 + 20 * y - 7 * x - 55 * z]
}

const n = (v: number) => (Math.round(v * 100) / 100).toString()
const polygon = (points: Point[], fill: string, opacity = 1) =>
  `<polygon points="${points.map(([a, b]) => `${n(a)},${n(b)}`).join(' ')}" fill="${fill}" fill-opacity="${opacity}" stroke="#66786a" stroke-width="0.65"/>`

function hull(points: Point[]): Point[] {
  const sorted = [...points].sort((a, b) => a[0] - b[0] || a[1] - b[1])
  const cross = (o: Point, a: Point, b: Point) => (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
  const lower: Point[] = []
  for (const p of sorted) {
    while (lower.length >= 2 && cross(lower.at(-2)!, lower.at(-1)!, p) <= 0) lower.pop()
    lower.push(p)
  }
  const upper: Point[] = []
  for (const p of [...sorted].reverse()) {
    while (upper.length >= 2 && cross(upper.at(-2)!, upper.at(-1)!, p) <= 0) upper.pop()
    upper.push(p)
  }
  return [...lower.slice(0, -1), ...upper.slice(0, -1)]
}

function circle(centre: [number, number, number], axis: 'x' | 'y' | 'z', radius: number): Point[] {
  return Array.from({ length: 33 }, (_, i) => {
    const a = (2 * Math.PI * i) / 33
    const u = radius * Math.cos(a)
    const v = radius * Math.sin(a)
    const [x, y, z] = centre
    return axis === 'x' ? project_point(x, y + u, z + v) : axis === 'y' ? project_point(x + u, y, z + v) : project_point(x + u, y + v, z)
  })
}

/** The picture's size in pixels, and the width it is printed at in the loading plan. */
const PICTURE = { width: 1200, height: 370, printedMm: 178 } as const
const PT_MM = 0.352778
/** Free room kept around the drawing inside the frame, in pixels. */
const MARGIN_PX = 18
/** The widest "Doors →" may be printed, in mm; a longer word in another language is set smaller. */
const DOORS_MM = 40
const FONT = 'Liberation Sans, Arial, sans-serif'
const HAN = /[\u2E80-\u9FFF\uF900-\uFAFF]/

/** The width of a text in ems, roughly: Han characters are square, others about half as wide. */
const ems = (text: string) => [...text].reduce((w, c) => w + (HAN.test(c) ? 1 : 0.56), 0)

interface Frame {
  left: number
  top: number
  right: number
  bottom: number
}

/** Whether another unit stands on the unit's top, hiding it from above. */
function covered(p: Placement, placements: readonly Placement[]): boolean {
  const top = p.z + p.height
  return placements.some((o) => o !== p && o.container === p.container && Math.abs(o.z - top) < 0.5 && o.x < p.x + p.length && p.x < o.x + o.length && o.y < p.y + p.width && p.y < o.y + o.width)
}

const grow = (a: Frame, b: Frame): Frame => ({ left: Math.min(a.left, b.left), top: Math.min(a.top, b.top), right: Math.max(a.right, b.right), bottom: Math.max(a.bottom, b.bottom) })

export function isometric_svg(body: Equipment, placements: readonly Placement[], rows: ReadonlyMap<string, CargoRow>, doorsLabel: string): string {
  const L = body.length / 100
  const W = body.width / 100
  const floor = [project_point(0, 0, 0), project_point(L, 0, 0), project_point(L, W, 0), project_point(0, W, 0)]
  const ordered = [...placements].sort((a, b) => a.y - b.y || a.x - b.x || a.z - b.z)
  const shapes: string[] = []
  const requests: (LabelRequest & { covered: boolean; step: number })[] = []
  let drawing: Frame = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity }
  const take = (points: Point[]) => {
    for (const [x, y] of points) drawing = grow(drawing, { left: x, top: y, right: x, bottom: y })
    return points
  }
  take(floor)
  for (const p of ordered) {
    const row = rows.get(p.cargoId)
    const colour = safe_colour(row?.color, '#78a18a')
    const [x0, y0, z0] = [p.x / 100, p.y / 100, p.z / 100]
    const [x1, y1, z1] = [(p.x + p.length) / 100, (p.y + p.width) / 100, (p.z + p.height) / 100]
    const title = `<title>${escape_markup(`${row?.name ?? p.cargoId} #${p.instance}`)}</title>`
    if (row?.shape === 'cylinder') {
      const axis = cylinderAxisOf(p)
      const radius = row.length / 200
      const mid: [number, number, number] = [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2]
      const start: [number, number, number] = axis === 'x' ? [x0, mid[1], mid[2]] : axis === 'y' ? [mid[0], y0, mid[2]] : [mid[0], mid[1], z0]
      const end: [number, number, number] = axis === 'x' ? [x1, mid[1], mid[2]] : axis === 'y' ? [mid[0], y1, mid[2]] : [mid[0], mid[1], z1]
      const outline = take(hull([...circle(start, axis, radius), ...circle(end, axis, radius)]))
      shapes.push(`<g>${title}${polygon(outline, colour, 0.88)}${polygon(circle(axis === 'y' ? start : end, axis, radius), colour)}</g>`)
    } else {
      const front = take([project_point(x0, y0, z0), project_point(x1, y0, z0), project_point(x1, y0, z1), project_point(x0, y0, z1)])
      const side = take([project_point(x1, y0, z0), project_point(x1, y1, z0), project_point(x1, y1, z1), project_point(x1, y0, z1)])
      const top = take([project_point(x0, y0, z1), project_point(x1, y0, z1), project_point(x1, y1, z1), project_point(x0, y1, z1)])
      shapes.push(`<g>${title}${polygon(front, colour, 0.83)}${polygon(side, colour, 0.92)}${polygon(top, colour)}</g>`)
    }
    const anchor = project_point((x0 + x1) / 2, (y0 + y1) / 2, z1)
    // The number stands 3 units above the middle of the unit's top.
    requests.push({ text: String(p.step), x: anchor[0], y: anchor[1] - 3, covered: covered(p, placements), step: p.step })
  }
  // The units whose top is in sight get their numbers first; one buried in a stack takes what room is left.
  requests.sort((a, b) => Number(a.covered) - Number(b.covered) || a.step - b.step)
  // The view box is fitted to what is drawn, so a short van fills the frame as a 40 ft container does.
  // Text sizes are print sizes (a step number of 8 pt reads as 8 pt whatever the body's length does to
  // the scale), so the numbers, and with them the room they need, follow the scale: a few rounds settle it.
  let scale = Math.min((PICTURE.width - 2 * MARGIN_PX) / (drawing.right - drawing.left), (PICTURE.height - 2 * MARGIN_PX) / (drawing.bottom - drawing.top))
  const doorsEms = Math.max(1, ems(doorsLabel))
  let layout!: { frame: Frame; stepSize: number; doorsSize: number; labels: PlacedLabel[]; doors: Point }
  for (let round = 0; round < 8; round++) {
    const points = (pt: number) => (pt * PT_MM) / ((PICTURE.printedMm / PICTURE.width) * scale)
    const stepSize = points(8)
    const doorsSize = Math.min(points(10), points((DOORS_MM / PT_MM) / doorsEms))
    // "Doors →" ends under the door end of the floor.
    const doors: Point = [Math.max(floor[1]![0], floor[2]![0]), Math.max(floor[1]![1], floor[2]![1]) + 1.6 * doorsSize]
    const doorsBox = { left: doors[0] - doorsEms * doorsSize, top: doors[1] - doorsSize, right: doors[0], bottom: doors[1] + 0.3 * doorsSize }
    // The numbers keep to the drawing and a number's height around it, so they never shrink the picture.
    const reach = 1.2 * stepSize
    const within = { left: drawing.left - reach, top: drawing.top - reach, right: drawing.right + reach, bottom: drawing.bottom + reach }
    const labels = place_labels(requests, stepSize, within, [doorsBox])
    let frame = grow(drawing, doorsBox)
    for (const label of labels) frame = grow(frame, label_box(label.text, label.x, label.y, stepSize))
    layout = { frame, stepSize, doorsSize, labels, doors }
    const fits = Math.min((PICTURE.width - 2 * MARGIN_PX) / (frame.right - frame.left), (PICTURE.height - 2 * MARGIN_PX) / (frame.bottom - frame.top))
    if (fits >= scale * 0.999) break
    scale = fits * 0.98
  }
  const { frame, stepSize, doorsSize, labels, doors } = layout
  const width = PICTURE.width / scale
  const height = PICTURE.height / scale
  const left = (frame.left + frame.right) / 2 - width / 2
  const top = (frame.top + frame.bottom) / 2 - height / 2
  const parts = [
    `<svg xmlns="http://www.w3.org/2000/svg" width="${PICTURE.width}" height="${PICTURE.height}" viewBox="${n(left)} ${n(top)} ${n(width)} ${n(height)}" preserveAspectRatio="xMidYMid meet">`,
    `<rect x="${n(left - width)}" y="${n(top - height)}" width="${n(3 * width)}" height="${n(3 * height)}" fill="#f4f5f0"/>`,
    polygon(floor, '#ddd2bb'),
    ...shapes,
  ]
  for (const label of labels) {
    if (!label.leaderFrom) continue
    const [ax, ay] = [label.leaderFrom.x, label.leaderFrom.y + 3]
    const box = label_box(label.text, label.x, label.y, stepSize)
    const toY = ay < box.top ? box.top : ay > box.bottom ? box.bottom : (box.top + box.bottom) / 2
    const toX = Math.min(Math.max(ax, box.left), box.right)
    parts.push(`<line x1="${n(ax)}" y1="${n(ay)}" x2="${n(toX)}" y2="${n(toY)}" stroke="#20382b" stroke-opacity="0.55" stroke-width="${n(stepSize * 0.06)}"/>`)
  }
  // A light plate under each number keeps it readable over the edges of the boxes under it.
  for (const label of labels) {
    const box = label_box(label.text, label.x, label.y, stepSize)
    parts.push(`<rect x="${n(box.left)}" y="${n(box.top)}" width="${n(box.right - box.left)}" height="${n(box.bottom - box.top)}" rx="${n(stepSize * 0.2)}" fill="#f4f5f0" fill-opacity="0.72"/>`)
  }
  for (const label of labels) parts.push(`<text x="${n(label.x)}" y="${n(label.y)}" font-family="${FONT}" font-size="${n(stepSize)}" text-anchor="middle" fill="#20382b">${label.text}</text>`)
  parts.push(`<text x="${n(doors[0])}" y="${n(doors[1])}" font-family="${FONT}" font-size="${n(doorsSize)}" text-anchor="end" fill="#52695a">${escape_markup(doorsLabel)}</text>`)
  parts.push('</svg>')
  return parts.join('')
}
