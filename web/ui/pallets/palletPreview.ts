// The two drawings of a pallet's contents as plain shapes: from above (x along the length, y across) and
// from the side (x along the length, z upward). Coordinates are centimetres with a 5-unit margin.

import type { PalletRecord } from '../../engine/core/model'

export type PreviewView = 'top' | 'side'

export const PREVIEW_COLOURS = Object.freeze({ deck: '#cda36b', deckOutline: '#795a37', boxOutline: '#345344', step: '#183c2e' })
export const PREVIEW_MARGIN = 5

export interface PreviewRect {
  x: number
  y: number
  width: number
  height: number
}

export interface PreviewBox extends PreviewRect {
  colour: string
  step: number
  /** Box name, " · " and the source instance. */
  title: string
}

export interface PreviewDrawing {
  viewBox: string
  deck: PreviewRect
  boxes: PreviewBox[]
}

/** Boxes lowest first from above and farthest (largest y) first from the side, so nearer ones cover them. */
export function pallet_drawing(record: PalletRecord, view: PreviewView): PreviewDrawing {
  const { spec } = record
  const height = view === 'top' ? spec.width : spec.maxHeight
  const m = PREVIEW_MARGIN
  const deck: PreviewRect = view === 'top' ? { x: 0, y: 0, width: spec.length, height: spec.width } : { x: 0, y: spec.maxHeight - spec.deckHeight, width: spec.length, height: spec.deckHeight }
  const ordered = [...record.items].sort((a, b) => (view === 'top' ? a.placement.z - b.placement.z : b.placement.y - a.placement.y) || a.placement.step - b.placement.step)
  const boxes = ordered.map(({ cargo, placement: p, sourceInstance }) => {
    const rect: PreviewRect =
      view === 'top'
        ? { x: p.x, y: p.y, width: p.length, height: p.width }
        : { x: p.x, y: spec.maxHeight - spec.deckHeight - p.z - p.height, width: p.length, height: p.height }
    return { ...rect, colour: cargo.color, step: p.step, title: `${cargo.name} · ${sourceInstance}` }
  })
  return { viewBox: `${-m} ${-m} ${spec.length + 2 * m} ${height + 2 * m}`, deck, boxes }
}
