// The loading plan's picture of one vehicle: an isometric SVG of the floor and the placed units with
// their step numbers. Pure: no DOM.
import type { CargoRow, Equipment, Placement } from '../../engine/core/model'
import { cylinderAxisOf } from '../../engine/core/readings'
import { escape_markup, safe_colour } from './markup'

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

export interface StepLabel {
  x: number
  y: number
  step: number
}

/**
 * Where the step numbers go: each at its top face, or, where stacked or close units would put two numbers
 * on top of each other, moved up or down by a line until it is clear; a number that finds no clear place
 * near its unit is left out (the loading order lists every unit). Earlier steps keep their place first.
 */
export function place_step_labels(labels: readonly StepLabel[], size: number): StepLabel[] {
  const boxOf = (l: StepLabel) => {
    const half = (0.6 * size * String(l.step).length + 0.3 * size) / 2
    return { left: l.x - half, right: l.x + half, top: l.y - 0.85 * size, bottom: l.y + 0.25 * size }
  }
  const placed: ReturnType<typeof boxOf>[] = []
  const out: StepLabel[] = []
  const clear = (b: ReturnType<typeof boxOf>) => placed.every((o) => b.right <= o.left || o.right <= b.left || b.bottom <= o.top || o.bottom <= b.top)
  for (const label of [...labels].sort((a, b) => a.step - b.step)) {
    const line = 1.1 * size
    const moved = [0, -line, line, -2 * line, 2 * line].map((dy) => ({ ...label, y: label.y + dy })).find((l) => clear(boxOf(l)))
    if (!moved) continue
    placed.push(boxOf(moved))
    out.push(moved)
  }
  return out
}

export function isometric_svg(body: Equipment, placements: readonly Placement[], rows: ReadonlyMap<string, CargoRow>, doorsLabel: string): string {
  const L = body.length / 100
  const W = body.width / 100
  const H = placements.reduce((h, p) => Math.max(h, (p.z + p.height) / 100), 0)
  const width = 180 + 70 * L + 25 * W
  const top = Math.min(-60, 170 - 7 * L - 55 * H - 12)
  const height = Math.max(240, 170 + 20 * W + 12) - top
  // Text sizes are print sizes: a step number of 8 pt reads as 8 pt on the printed picture, whatever
  // the body's length does to the view box's scale.
  const scale = Math.min(PICTURE.width / width, PICTURE.height / height)
  const points = (pt: number) => (pt * PT_MM) / ((PICTURE.printedMm / PICTURE.width) * scale)
  const stepSize = points(8)
  // "Doors →" starts 100 units from the right edge; a longer word in another language is set smaller to stay inside.
  const doorsSize = Math.min(points(10), 96 / (0.56 * Math.max(1, [...doorsLabel].length)))
  const parts = [
    `<svg xmlns="http://www.w3.org/2000/svg" width="${PICTURE.width}" height="${PICTURE.height}" viewBox="0 ${n(top)} ${n(width)} ${n(height)}" preserveAspectRatio="xMidYMid meet">`,
    // The picture keeps its proportions inside 1,200 × 370: the background reaches past the view box so
    // the margins it leaves are painted too.
    `<rect x="${n(-width)}" y="${n(top - height)}" width="${n(3 * width)}" height="${n(3 * height)}" fill="#f4f5f0"/>`,
    polygon([project_point(0, 0, 0), project_point(L, 0, 0), project_point(L, W, 0), project_point(0, W, 0)], '#ddd2bb'),
  ]
  const ordered = [...placements].sort((a, b) => a.y - b.y || a.x - b.x || a.z - b.z)
  const labels: StepLabel[] = []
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
      parts.push(`<g>${title}${polygon(hull([...circle(start, axis, radius), ...circle(end, axis, radius)]), colour, 0.88)}${polygon(circle(axis === 'y' ? start : end, axis, radius), colour)}</g>`)
    } else {
      parts.push(
        `<g>${title}${polygon([project_point(x0, y0, z0), project_point(x1, y0, z0), project_point(x1, y0, z1), project_point(x0, y0, z1)], colour, 0.83)}` +
          `${polygon([project_point(x1, y0, z0), project_point(x1, y1, z0), project_point(x1, y1, z1), project_point(x1, y0, z1)], colour, 0.92)}` +
          `${polygon([project_point(x0, y0, z1), project_point(x1, y0, z1), project_point(x1, y1, z1), project_point(x0, y1, z1)], colour)}</g>`,
      )
    }
    const [cx, cy] = project_point((x0 + x1) / 2, (y0 + y1) / 2, z1)
    labels.push({ x: cx, y: cy - 3, step: p.step })
  }
  for (const l of place_step_labels(labels, stepSize)) {
    parts.push(`<text x="${n(l.x)}" y="${n(l.y)}" font-family="Liberation Sans, Arial, sans-serif" font-size="${n(stepSize)}" text-anchor="middle" fill="#20382b">${l.step}</text>`)
  }
  parts.push(`<text x="${n(width - 100)}" y="220" font-family="Liberation Sans, Arial, sans-serif" font-size="${n(doorsSize)}" fill="#52695a">${escape_markup(doorsLabel)}</text>`)
  parts.push('</svg>')
  return parts.join('')
}
