// One built pallet as an SVG drawing for its label: the deck and the cartons from above (X/Y) or from the
// side (X/Z), each carton numbered with its assembly step. Pure: no DOM.
import { pallet_record_valid } from '../../engine/core/pallet'
import type { PalletRecord } from '../../engine/core/model'
import { escape_markup, safe_colour } from './markup'
import { PALLETS } from './reportTexts'

export type PalletView = 'top' | 'side'

export const PALLET_DIAGRAM = { width: 1200, height: 400 } as const
const ROOM = { width: 1160, height: 360 }

const n = (v: number) => (Math.round(v * 100) / 100).toString()

function layout(record: PalletRecord, view: PalletView) {
  const { spec, items } = record
  const top = items.reduce((h, item) => Math.max(h, item.placement.z + item.placement.height), 0)
  const total = spec.deckHeight + top
  const cross = view === 'top' ? spec.width : total
  const scale = Math.min(ROOM.width / spec.length, ROOM.height / cross)
  const left = (PALLET_DIAGRAM.width - spec.length * scale) / 2
  const upper = (PALLET_DIAGRAM.height - cross * scale) / 2
  return { scale, left, upper, bottom: upper + cross * scale }
}

/**
 * The band of the drawing's width that holds the pallet, with the drawing's own side margin: the rest is
 * background, and a label that sets both views side by side prints only the bands.
 */
export function pallet_diagram_band(record: PalletRecord, view: PalletView): { x: number; width: number } {
  const { scale, left } = layout(record, view)
  const margin = (PALLET_DIAGRAM.width - ROOM.width) / 2
  const x = Math.max(0, left - margin)
  return { x, width: Math.min(PALLET_DIAGRAM.width - x, record.spec.length * scale + 2 * margin) }
}

/** The drawing of a pallet, whole or only its band; refuses a pallet whose composition does not pass the pallet check. */
export function pallet_diagram_svg(record: PalletRecord, view: PalletView, part: 'whole' | 'band' = 'whole'): string {
  if (!pallet_record_valid(record)) throw new Error(PALLETS.failed)
  const { spec, items } = record
  const { scale, left, upper, bottom } = layout(record, view)
  const band = part === 'band' ? pallet_diagram_band(record, view) : { x: 0, width: PALLET_DIAGRAM.width }
  const parts: string[] = [
    `<svg xmlns="http://www.w3.org/2000/svg" width="${n(band.width)}" height="${PALLET_DIAGRAM.height}" viewBox="${n(band.x)} 0 ${n(band.width)} ${PALLET_DIAGRAM.height}">`,
    `<rect width="${PALLET_DIAGRAM.width}" height="${PALLET_DIAGRAM.height}" fill="#f5f8f0"/>`,
  ]
  const deckHeight = view === 'top' ? spec.width * scale : spec.deckHeight * scale
  parts.push(`<rect x="${n(left)}" y="${n(bottom - deckHeight)}" width="${n(spec.length * scale)}" height="${n(deckHeight)}" fill="#cfa775" stroke="#8d6b43" stroke-width="1"/>`)
  // Lower cartons first from above; from the side the far ones first, so the near ones stay in front.
  const ordered = [...items].sort((a, b) =>
    view === 'top'
      ? a.placement.z + a.placement.height - (b.placement.z + b.placement.height) || a.placement.step - b.placement.step
      : b.placement.y - a.placement.y || a.placement.step - b.placement.step,
  )
  for (const item of ordered) {
    const p = item.placement
    const x = left + p.x * scale
    const w = p.length * scale
    const h = (view === 'top' ? p.width : p.height) * scale
    const y = view === 'top' ? upper + p.y * scale : bottom - (spec.deckHeight + p.z + p.height) * scale
    const digits = String(p.step).length
    const size = Math.max(4, Math.min(23, 0.55 * h, w / (0.8 * digits + 1)))
    parts.push(
      `<g><title>${escape_markup(`${item.cargo.name} #${item.sourceInstance}`)}</title>`,
      `<rect x="${n(x)}" y="${n(y)}" width="${n(w)}" height="${n(h)}" fill="${safe_colour(item.cargo.color, '#78a18a')}" stroke="#38523e" stroke-width="1.2"/>`,
      `<text x="${n(x + w / 2)}" y="${n(y + h / 2)}" font-family="Liberation Sans, Arial, sans-serif" font-size="${n(size)}" font-weight="700" fill="#173823" text-anchor="middle" dominant-baseline="central">${p.step}</text></g>`,
    )
  }
  parts.push('</svg>')
  return parts.join('')
}
