// The unit labels: their texts, their canvas layout and their size on screen. Pure, so the rules
// are tested without a canvas; labelTexture.ts draws what these functions lay out.

import type { CargoRow, Placement } from '../../../engine/core/model'
import { pick_label_units } from './batches'
import { SCENE_COLOURS } from './colours'

export const LABEL_FONT_FAMILY = 'Noto Sans SC'
export const LABEL_FONT = `600 23px "${LABEL_FONT_FAMILY}", Manrope, sans-serif`
export const LABEL_PADDING_PX = 24
export const LABEL_HEIGHT_PX = 44
export const LABEL_RADIUS_PX = 6
/** Screen pixels per canvas pixel. */
export const LABEL_SCREEN_SCALE = { chosen: 0.5, plain: 0.4 } as const
/** Metres above a unit's top. */
export const LABEL_LIFT_M = 0.12

// Long catalogue names that crowd the view when every unit carries a label.
const SHORTENED: readonly (readonly [string, string])[] = [
  ['Storage systems', 'Storage'],
  ['Knife Pleating Machine', 'Knife'],
  ['Fiberglass Paper', 'Paper'],
]

export function shorten_label_name(name: string): string {
  let out = name
  for (const [long, short] of SHORTENED) {
    const at = out.indexOf(long)
    if (at >= 0) out = out.slice(0, at) + short + out.slice(at + long.length)
  }
  return out
}

/** Which number a label carries: the loading step, or the unit's own number (the editor's unit list calls it so). */
export type LabelNumber = 'step' | 'instance'

/** "name · #n"; a plain label drawn one by one uses the short name. */
export function unit_label_text(row: Pick<CargoRow, 'name'>, placement: Pick<Placement, 'step' | 'instance'>, shorten: boolean, number: LabelNumber = 'step'): string {
  return `${shorten ? shorten_label_name(row.name) : row.name} · #${number === 'instance' ? placement.instance : placement.step}`
}

/** Characters that need the CJK face; such labels are drawn again once it has loaded. */
export function needs_cjk_font(text: string): boolean {
  return /[\u2E80-\u9FFF]/.test(text)
}

export interface LabelLayout {
  width: number
  height: number
  background: string
  colour: string
  screenScale: number
}

export function label_layout(textWidth: number, chosen: boolean): LabelLayout {
  return {
    width: Math.ceil(textWidth) + LABEL_PADDING_PX,
    height: LABEL_HEIGHT_PX,
    background: chosen ? SCENE_COLOURS.labelChosenBackground : SCENE_COLOURS.labelBackground,
    colour: chosen ? SCENE_COLOURS.labelChosenText : SCENE_COLOURS.labelText,
    screenScale: chosen ? LABEL_SCREEN_SCALE.chosen : LABEL_SCREEN_SCALE.plain,
  }
}

/**
 * World size of a label that keeps its pixel size on screen: with an orthographic camera one metre is
 * `zoom` pixels; with a perspective camera it follows the distance and the field of view.
 */
export function label_world_size(
  layout: Pick<LabelLayout, 'width' | 'height' | 'screenScale'>,
  camera: { orthographic: true; zoom: number } | { orthographic: false; distance: number; fovDegrees: number; viewHeightPx: number },
): [number, number] {
  const px = (n: number) => n * layout.screenScale
  const metresPerPixel = camera.orthographic
    ? 1 / camera.zoom
    : (2 * camera.distance * Math.tan((camera.fovDegrees * Math.PI) / 360)) / camera.viewHeightPx
  return [px(layout.width) * metresPerPixel, px(layout.height) * metresPerPixel]
}

export interface LabelSpec {
  key: string
  text: string
  chosen: boolean
  placement: Placement
}

interface LabelInput {
  placements: readonly Placement[]
  rows: ReadonlyMap<string, CargoRow>
  /** Units drawn in batches: only the picked ones carry labels. */
  instanced: boolean
  /** The unit drawn on its own in batch mode. */
  solo: Placement | null
  selected: string | null
  labels: boolean
  editing: boolean
}

/**
 * The labels the units carry. In batch mode the picked units; one by one every unit while labels are on
 * outside the editor, and the selected unit always, chosen and with its full name. In the editor a unit
 * is named as its unit list names it, by its own number: steps are renumbered as units move.
 */
export function unit_label_specs({ placements, rows, instanced, solo, selected, labels, editing }: LabelInput): LabelSpec[] {
  const number: LabelNumber = editing ? 'instance' : 'step'
  const spec = (p: Placement, chosen: boolean, shorten: boolean): LabelSpec | null => {
    const row = rows.get(p.cargoId)
    return row ? { key: p.unitId, text: unit_label_text(row, p, shorten, number), chosen, placement: p } : null
  }
  if (instanced) {
    return pick_label_units(placements, solo, { labels, editor: editing })
      .map((p) => spec(p, p === solo, false))
      .filter((s): s is LabelSpec => s !== null)
  }
  const out: LabelSpec[] = []
  for (const p of placements) {
    const chosen = p.unitId === selected
    if ((labels && !editing) || chosen) {
      const s = spec(p, chosen, !chosen)
      if (s) out.push(s)
    }
  }
  return out
}

/**
 * The labels while the editor shows a ghost: the selected unit is not drawn as selected then, and the ghost
 * carries the one chosen label where the draft stands, named after the draft's own row and number (a new
 * unit being placed is not the unit selected before it).
 */
export function with_ghost_label(specs: readonly LabelSpec[], ghost: { draft: Placement; row: CargoRow } | null): { units: LabelSpec[]; ghost: LabelSpec | null } {
  if (!ghost) return { units: [...specs], ghost: null }
  return {
    units: specs.filter((s) => !s.chosen),
    ghost: { key: `ghost:${ghost.draft.unitId}`, text: unit_label_text(ghost.row, ghost.draft, false, 'instance'), chosen: true, placement: ghost.draft },
  }
}
