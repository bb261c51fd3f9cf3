// The stage diagrams of the loading instructions as SVG text: one vehicle from above (X/Y) or from the
// side (X/Z), earlier units grey, the stage's units in colour with numbered badges. Pure: no DOM.
import { TOLERANCE } from '../../engine/core/limits'
import type { CargoRow, Equipment, Placement } from '../../engine/core/model'
import { cylinderAxisOf } from '../../engine/core/readings'
import { escape_markup, safe_colour } from './markup'
import { FRAME } from './reportTexts'

export type DiagramView = 'top' | 'side'

export interface LoadingDiagramRequest {
  vehicles: readonly Equipment[]
  vehicle: number
  view: DiagramView
  width: number
  height: number
  /** Units drawn so far in this vehicle, the highlighted ones included. */
  placements: readonly Placement[]
  rows: ReadonlyMap<string, CargoRow>
  /** Unit ids drawn in colour; absent: every unit in its colour. */
  highlight?: ReadonlySet<string>
  /** Which units get a step badge: the highlighted ones (default), all or none. */
  badges?: 'highlight' | 'all' | 'none'
}

const MARGIN = 56
const TOP = 88
const BADGE_HEIGHT = 36
const BADGE_Y = 37

/** The pixel height of a view for a pixel width. */
export function view_height(width: number, cross: number, length: number): number {
  return Math.max(180, Math.min(700, Math.ceil(142 + ((width - 128) * cross) / length)))
}

function fail(): never {
  throw new Error(FRAME.diagramFailed)
}

const n = (v: number) => (Math.round(v * 100) / 100).toString()

function valid(p: Placement, body: Equipment): boolean {
  const numbers = [p.x, p.y, p.z, p.length, p.width, p.height, p.step]
  if (!numbers.every(Number.isFinite) || p.length <= 0 || p.width <= 0 || p.height <= 0) return false
  if (p.z < -TOLERANCE || p.x < -TOLERANCE || p.y < -TOLERANCE) return false
  return p.x + p.length <= body.length + TOLERANCE && p.y + p.width <= body.width + TOLERANCE && p.z + p.height <= body.height + TOLERANCE
}

export interface Badge {
  step: number
  x: number
  width: number
  target: number
}

/** Badge boxes ordered by their unit's centre, spaced apart and inside the margins; null when they cannot fit. */
export function place_badges(items: readonly { step: number; centre: number }[], width: number): Badge[] | null {
  if (items.length === 0) return []
  const boxWidth = Math.max(42, Math.max(...items.map((i) => String(i.step).length)) * 14 + 20)
  const gap = 12
  if (items.length * boxWidth + (items.length - 1) * gap > width - 112) return null
  const sorted = [...items].sort((a, b) => a.centre - b.centre || a.step - b.step)
  const left = MARGIN
  const right = width - MARGIN
  const xs = sorted.map((i) => Math.min(Math.max(i.centre - boxWidth / 2, left), right - boxWidth))
  for (let i = 1; i < xs.length; i++) xs[i] = Math.max(xs[i]!, xs[i - 1]! + boxWidth + gap)
  // Pushed past the right margin: shift back from the right, keeping the spacing.
  if (xs.at(-1)! > right - boxWidth) {
    xs[xs.length - 1] = right - boxWidth
    for (let i = xs.length - 2; i >= 0; i--) xs[i] = Math.min(xs[i]!, xs[i + 1]! - boxWidth - gap)
  }
  return sorted.map((item, i) => ({ step: item.step, x: xs[i]!, width: boxWidth, target: item.centre }))
}

export function draw_loading_diagram(request: LoadingDiagramRequest): string {
  const { vehicles, vehicle, view, width, height, placements, rows, highlight } = request
  const body = vehicles[vehicle]
  if (!body || !Number.isInteger(vehicle)) fail()
  if (!(width >= 240 && width <= 4000 && height >= 180 && height <= 2400)) fail()
  if (view !== 'top' && view !== 'side') fail()
  if (!(body.length > 0 && body.width > 0 && body.height > 0)) fail()
  for (const p of placements) if (!valid(p, body)) fail()

  const cross = view === 'top' ? body.width : body.height
  const scale = Math.min((width - 128) / body.length, (height - 142) / cross)
  const drawnLength = body.length * scale
  const drawnCross = cross * scale
  const left = (width - drawnLength) / 2
  const top = TOP
  const sx = (x: number) => left + x * scale
  // Side view: z grows upwards from the floor line.
  const sy = (v: number) => (view === 'top' ? top + v * scale : top + drawnCross - v * scale)

  const lit = (p: Placement) => highlight === undefined || highlight.has(p.unitId)
  const ordered = [...placements].sort((a, b) => {
    const la = lit(a) ? 1 : 0
    const lb = lit(b) ? 1 : 0
    if (la !== lb) return la - lb
    const depth = view === 'top' ? a.z + a.height - (b.z + b.height) : b.y + b.width - (a.y + a.width)
    return Math.abs(depth) > TOLERANCE ? depth : a.step - b.step
  })

  const parts: string[] = []
  parts.push(`<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">`)
  parts.push(`<rect x="0" y="0" width="${width}" height="${height}" fill="#ffffff"/>`)
  parts.push(`<rect x="${n(left)}" y="${n(top)}" width="${n(drawnLength)}" height="${n(drawnCross)}" fill="#f4f6f1" stroke="#40584a" stroke-width="2"/>`)
  for (const q of [0.25, 0.5, 0.75]) {
    const gx = left + drawnLength * q
    parts.push(`<line x1="${n(gx)}" y1="${n(top)}" x2="${n(gx)}" y2="${n(top + drawnCross)}" stroke="#c9d2c4" stroke-width="1" stroke-dasharray="4 6"/>`)
  }

  const shapes: { p: Placement; svg: string; outline: string }[] = []
  for (const p of ordered) {
    const row = rows.get(p.cargoId)
    const on = lit(p)
    const fill = highlight === undefined || on ? safe_colour(row?.color, '#78a18a') : '#e0e5dc'
    const stroke = highlight === undefined ? '#65785e' : on ? '#183e2b' : '#a5afa0'
    const strokeWidth = highlight !== undefined && on ? 3.5 : 1.5
    const x0 = sx(p.x)
    const x1 = sx(p.x + p.length)
    const v0 = view === 'top' ? p.y : p.z
    const v1 = view === 'top' ? p.y + p.width : p.z + p.height
    const ya = Math.min(sy(v0), sy(v1))
    const yb = Math.max(sy(v0), sy(v1))
    const w = x1 - x0
    const h = yb - ya
    const title = `<title>${escape_markup(`${row?.name ?? p.cargoId} #${p.instance}`)}</title>`
    const axis = cylinderAxisOf(p)
    const cylinder = row?.shape === 'cylinder'
    const alongAxis = cylinder && ((view === 'top' && axis === 'z') || (view === 'side' && axis === 'y'))
    let shape: string
    let outline: string
    if (alongAxis) {
      const geometry = `cx="${n(x0 + w / 2)}" cy="${n(ya + h / 2)}" rx="${n(w / 2)}" ry="${n(h / 2)}"`
      shape = `<ellipse ${geometry} fill="${fill}" stroke="${stroke}" stroke-width="${strokeWidth}">${title}</ellipse>`
      outline = `<ellipse ${geometry} fill="none" stroke="${stroke}" stroke-width="${strokeWidth}"/>`
    } else {
      const geometry = `x="${n(x0)}" y="${n(ya)}" width="${n(w)}" height="${n(h)}"`
      shape = `<rect ${geometry} fill="${fill}" stroke="${stroke}" stroke-width="${strokeWidth}">${title}</rect>`
      outline = `<rect ${geometry} fill="none" stroke="${stroke}" stroke-width="${strokeWidth}"/>`
      if (cylinder) {
        const horizontal = axis === 'x' || (view === 'top' ? false : axis === 'y')
        const line = horizontal
          ? `<line x1="${n(x0)}" y1="${n(ya + h / 2)}" x2="${n(x1)}" y2="${n(ya + h / 2)}"`
          : `<line x1="${n(x0 + w / 2)}" y1="${n(ya)}" x2="${n(x0 + w / 2)}" y2="${n(yb)}"`
        shape += `${line} stroke="${stroke}" stroke-width="1" stroke-dasharray="5 4"/>`
      }
    }
    shapes.push({ p, svg: shape, outline })
  }
  for (const s of shapes) parts.push(s.svg)
  if (highlight !== undefined) for (const s of shapes) if (lit(s.p)) parts.push(s.outline)

  const mode = request.badges ?? 'highlight'
  const badged = mode === 'none' ? [] : ordered.filter((p) => mode === 'all' || (highlight !== undefined && highlight.has(p.unitId)))
  const badges = place_badges(
    badged.map((p) => ({ step: p.step, centre: sx(p.x + p.length / 2) })),
    width,
  )
  if (badges === null) fail()
  const byStep = new Map(badged.map((p) => [p.step, p]))
  for (const badge of badges) {
    const p = byStep.get(badge.step)!
    const v = view === 'top' ? p.y + p.width / 2 : p.z + p.height
    parts.push(`<line x1="${n(badge.x + badge.width / 2)}" y1="${BADGE_Y + BADGE_HEIGHT}" x2="${n(badge.target)}" y2="${n(sy(v))}" stroke="#183e2b" stroke-width="1.5"/>`)
    parts.push(`<rect x="${n(badge.x)}" y="${BADGE_Y}" width="${badge.width}" height="${BADGE_HEIGHT}" rx="8" fill="#ffffff" stroke="#183e2b" stroke-width="2"/>`)
    parts.push(`<text x="${n(badge.x + badge.width / 2)}" y="${BADGE_Y + 25}" font-family="Liberation Sans, Arial, sans-serif" font-size="20" font-weight="700" text-anchor="middle" fill="#183e2b">${badge.step}</text>`)
  }

  // Axis arrows at the closed end and the dashed door line with its arrow at the door end.
  const ax = left
  const ay = top + drawnCross + 22
  parts.push(`<line x1="${n(ax)}" y1="${n(ay)}" x2="${n(ax + 60)}" y2="${n(ay)}" stroke="#40584a" stroke-width="2"/>`)
  parts.push(`<path d="M ${n(ax + 60)} ${n(ay - 5)} L ${n(ax + 70)} ${n(ay)} L ${n(ax + 60)} ${n(ay + 5)} Z" fill="#40584a"/>`)
  parts.push(`<text x="${n(ax + 76)}" y="${n(ay + 6)}" font-family="Liberation Sans, Arial, sans-serif" font-size="16" fill="#40584a">X</text>`)
  const second = view === 'top' ? 'Y' : 'Z'
  const cx = left - 22
  const cy0 = view === 'top' ? top : top + drawnCross
  const cy1 = view === 'top' ? top + Math.min(60, drawnCross) : top + drawnCross - Math.min(60, drawnCross)
  const dir = view === 'top' ? 1 : -1
  parts.push(`<line x1="${n(cx)}" y1="${n(cy0)}" x2="${n(cx)}" y2="${n(cy1)}" stroke="#40584a" stroke-width="2"/>`)
  parts.push(`<path d="M ${n(cx - 5)} ${n(cy1)} L ${n(cx)} ${n(cy1 + dir * 10)} L ${n(cx + 5)} ${n(cy1)} Z" fill="#40584a"/>`)
  parts.push(`<text x="${n(cx - 18)}" y="${n(cy1 + dir * 6)}" font-family="Liberation Sans, Arial, sans-serif" font-size="16" fill="#40584a">${second}</text>`)
  const door = left + drawnLength
  parts.push(`<line x1="${n(door + 6)}" y1="${n(top - 6)}" x2="${n(door + 6)}" y2="${n(top + drawnCross + 6)}" stroke="#b0742a" stroke-width="2.5" stroke-dasharray="8 6"/>`)
  const my = top + drawnCross / 2
  parts.push(`<path d="M ${n(door + 14)} ${n(my - 8)} L ${n(door + 30)} ${n(my)} L ${n(door + 14)} ${n(my + 8)} Z" fill="#b0742a"/>`)
  parts.push('</svg>')
  return parts.join('')
}
