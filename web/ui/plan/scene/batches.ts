// What the scene draws for a container, as plain data: where each unit stands in scene metres, which
// units share an instanced batch, the contents of built pallets and which units carry a label. No
// three.js here, so every rule is tested without a WebGL context.

import { PLANNING_LIMITS } from '../../../engine/core/limits'
import type { CargoRow, Placement } from '../../../engine/core/model'
import { pallet_interior_boxes, type CmBox, type PalletPart } from '../../../engine/core/pallet'
import { cylinderAxisOf } from '../../../engine/core/readings'
import { INSET_CM, OPACITY, SCENE_COLOURS } from './colours'

export type Vec3Tuple = [number, number, number]

/** From this many units on, units are drawn as instanced batches. */
export const INSTANCED_THRESHOLD = 256
/** Most labels shown in batch mode. */
export const MAX_BATCH_LABELS = 12
/** Room for twice the project limit, so adding units never rebuilds the buffers. */
export const MIN_BATCH_CAPACITY = 2 * PLANNING_LIMITS.maxProjectUnits

export interface UnitHighlight {
  active: boolean
  selected: boolean
  muted: boolean
}

export interface HighlightContext {
  selected: string | null
  selectedCargo: string | null
  editor: boolean
  /** The unit whose ghost the editor shows, if any. */
  ghostUnitId?: string | null
}

export function unit_highlight(placement: Pick<Placement, 'unitId' | 'cargoId'>, context: HighlightContext): UnitHighlight {
  const active = placement.unitId === context.selected || (context.selected === null && context.selectedCargo !== null && placement.cargoId === context.selectedCargo)
  const ghostShown = context.ghostUnitId !== undefined && context.ghostUnitId !== null
  const muted = context.editor
    ? placement.unitId === context.ghostUnitId
    : (context.selected !== null || context.selectedCargo !== null) && !active
  return { active, selected: active && !ghostShown, muted }
}

/** How many units the project's rows stand for when choosing batches: a pallet row counts its items plus shell and deck. */
export function project_draw_units(cargo: readonly CargoRow[]): number {
  let n = 0
  for (const row of cargo) n += row.pallet ? row.quantity * (row.pallet.items.length + 2) : row.quantity
  return n
}

export function uses_instanced_batches(cargo: readonly CargoRow[], placementCount: number): boolean {
  return placementCount >= INSTANCED_THRESHOLD || project_draw_units(cargo) >= INSTANCED_THRESHOLD
}

/** The centre of a box of the container frame in the container group's metres (the group itself is shifted to centre the floor). */
export function scene_centre(box: CmBox): Vec3Tuple {
  return [(box.x + box.length / 2) / 100, (box.z + box.height / 2) / 100, (box.y + box.width / 2) / 100]
}

export interface UnitTransform {
  position: Vec3Tuple
  /** For a box its drawn edges; for a cylinder (unit geometry along the scene's up axis) diameter, length, diameter. */
  scale: Vec3Tuple
  rotation: Vec3Tuple
}

const shrink = (size: number, inset: number, minimum: number) => Math.max(minimum, size - inset) / 100

export function unit_transform(placement: Placement, row: CargoRow): UnitTransform {
  const position = scene_centre(placement)
  if (row.shape === 'cylinder') {
    const d = shrink(row.length, INSET_CM.cylinder, INSET_CM.minimum)
    const h = shrink(row.height, INSET_CM.cylinder, INSET_CM.minimum)
    const axis = cylinderAxisOf(placement)
    const rotation: Vec3Tuple = axis === 'x' ? [0, 0, -Math.PI / 2] : axis === 'y' ? [Math.PI / 2, 0, 0] : [0, 0, 0]
    return { position, scale: [d, h, d], rotation }
  }
  return {
    position,
    scale: [
      shrink(placement.length, INSET_CM.box, INSET_CM.minimum),
      shrink(placement.height, INSET_CM.box, INSET_CM.minimum),
      shrink(placement.width, INSET_CM.box, INSET_CM.minimum),
    ],
    rotation: [0, 0, 0],
  }
}

/** A deck in the pallet wood's colour, an item in its own. */
export function pallet_part_colour(part: PalletPart): string {
  return part.kind === 'deck' ? SCENE_COLOURS.palletDeck : part.colour
}

export function pallet_part_transform(part: PalletPart): UnitTransform {
  const min = part.kind === 'deck' ? INSET_CM.minimum : INSET_CM.minimumPalletPart
  return {
    position: scene_centre(part.box),
    scale: [shrink(part.box.length, INSET_CM.palletPart, min), shrink(part.box.height, INSET_CM.palletPart, min), shrink(part.box.width, INSET_CM.palletPart, min)],
    rotation: [0, 0, 0],
  }
}

export interface BatchItem extends UnitTransform {
  colour: string
  /** The unit an interactive item stands for. */
  placement?: Placement
}

export interface InstanceBatch {
  key: string
  shape: 'box' | 'cylinder'
  opacity: number
  interactive: boolean
  /** A pallet row's shell: seen through, never written to the depth buffer. */
  shell: boolean
  items: BatchItem[]
  capacity: number
}

export interface BatchInput extends HighlightContext {
  cargo: readonly CargoRow[]
  placements: readonly Placement[]
}

export interface BatchPlan {
  batches: InstanceBatch[]
  /** The unit drawn on its own (the selected one, or the first of the selected row). */
  solo: Placement | null
}

/** The selected unit, or with no unit selected the first unit of the selected row. */
export function solo_unit(placements: readonly Placement[], selected: string | null, selectedCargo: string | null): Placement | null {
  if (selected !== null) return placements.find((p) => p.unitId === selected) ?? null
  if (selectedCargo !== null) return placements.find((p) => p.cargoId === selectedCargo) ?? null
  return null
}

export function build_instance_batches(input: BatchInput): BatchPlan {
  const rows = new Map(input.cargo.map((r) => [r.id, r] as const))
  const solo = solo_unit(input.placements, input.selected, input.selectedCargo)
  const batches = new Map<string, InstanceBatch>()
  const add = (shape: 'box' | 'cylinder', opacity: number, interactive: boolean, shell: boolean, item: BatchItem) => {
    const key = `${shape}|${opacity}|${interactive ? 'i' : 'n'}|${shell ? 's' : 'b'}`
    let batch = batches.get(key)
    if (!batch) {
      batch = { key, shape, opacity, interactive, shell, items: [], capacity: 0 }
      batches.set(key, batch)
    }
    batch.items.push(item)
  }
  for (const placement of input.placements) {
    const row = rows.get(placement.cargoId)
    if (!row) continue
    const { selected, muted } = unit_highlight(placement, input)
    if (row.pallet) {
      const partOpacity = muted ? OPACITY.muted : OPACITY.palletDeckInBatch
      for (const part of pallet_interior_boxes(row, placement)) add('box', partOpacity, false, false, { ...pallet_part_transform(part), colour: pallet_part_colour(part) })
    }
    if (placement === solo) continue
    const opacity = row.pallet ? OPACITY.palletShell : muted ? OPACITY.muted : OPACITY.unitInBatch
    add(row.shape, opacity, true, row.pallet !== undefined, {
      ...unit_transform(placement, row),
      colour: selected ? SCENE_COLOURS.selectedUnit : row.color,
      placement,
    })
  }
  const list = [...batches.values()]
  for (const b of list) b.capacity = Math.max(MIN_BATCH_CAPACITY, b.items.length)
  return { batches: list, solo }
}

/** The units that carry a label in batch mode: the solo unit, then every k-th unit in plan order, at most 12. */
export function pick_label_units(
  placements: readonly Placement[],
  solo: Placement | null,
  options: { labels: boolean; editor: boolean },
): Placement[] {
  const chosen: Placement[] = solo ? [solo] : []
  if (!options.labels || options.editor) return chosen
  const n = placements.length
  const k = Math.max(1, Math.ceil(n / Math.max(1, MAX_BATCH_LABELS - chosen.length)))
  for (let i = 0; i < n && chosen.length < MAX_BATCH_LABELS; i += k) {
    const p = placements[i]!
    if (p !== solo) chosen.push(p)
  }
  return chosen
}
