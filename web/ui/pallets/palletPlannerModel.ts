// What the pallet planner offers and allows, as plain data: the rows it offers, the spec as the user edits
// it and when a result may be applied.

import { PALLET_PRESETS } from '../../engine/core/catalogue'
import type { CargoRow, PalletPreset, PalletRecord, PalletSpec, Project } from '../../engine/core/model'
import type { PalletBuildResult } from '../../engine/solvers/palletBuild'
import { GROSS_MASS, GROSS_MASS_UNKNOWN } from './palletTexts'

/** The rows pallets can be built from: boxes that are no pallet themselves. */
export function offered_rows(project: Project): CargoRow[] {
  return project.cargo.filter((r) => r.shape === 'box' && r.pallet === undefined)
}

export function preset_spec(preset: Exclude<PalletPreset, 'custom'>): PalletSpec {
  return structuredClone(PALLET_PRESETS.find((p) => p.id === preset)!.spec)
}

/** A preset gives a copy of its spec; "custom" keeps the values and marks them custom. */
export function choose_preset(spec: PalletSpec, preset: PalletPreset): PalletSpec {
  return preset === 'custom' ? { ...spec, preset: 'custom' } : preset_spec(preset)
}

export type SpecField = 'length' | 'width' | 'deckHeight' | 'maxHeight' | 'gap' | 'tareWeight' | 'maxGrossWeight'

/** Any edit marks the spec custom; an emptied field counts as 0, except the tare, which becomes unknown. */
export function edit_spec(spec: PalletSpec, field: SpecField, value: number | null): PalletSpec {
  if (field === 'tareWeight') return { ...spec, preset: 'custom', tareWeight: value }
  return { ...spec, preset: 'custom', [field]: value ?? 0 }
}

/** The ticked ids that are still offered after the project changed. */
export function still_offered(ticked: readonly string[], project: Project): string[] {
  const offered = new Set(offered_rows(project).map((r) => r.id))
  return ticked.filter((id) => offered.has(id))
}

export interface ApplyState {
  result: PalletBuildResult | null
  running: boolean
  applying: boolean
  disabled: boolean
  /** The JSON text of the project the dialog shows now. */
  projectText: string
}

/** Applying needs pallets and no unplaced box, no calculation running and the project unchanged since. */
export function can_apply(s: ApplyState): boolean {
  const r = s.result
  return r !== null && r.pallets.length > 0 && r.unplaced.length === 0 && !s.running && !s.applying && !s.disabled && s.projectText === r.sourceProject
}

/** The rows with boxes no pallet took, in project order, each with its name and how many of its boxes are left over. */
export function rows_left_over(result: PalletBuildResult, project: Project): { name: string; count: number }[] {
  const counts = new Map<string, number>()
  for (const u of result.unplaced) counts.set(u.cargoId, (counts.get(u.cargoId) ?? 0) + 1)
  const named = project.cargo.filter((r) => counts.has(r.id)).map((r) => ({ name: r.name, count: counts.get(r.id)! }))
  // A box of a row the project no longer holds still counts, under its row id.
  const known = new Set(project.cargo.map((r) => r.id))
  for (const [id, count] of counts) if (!known.has(id)) named.push({ name: id, count })
  return named
}

/** The gross mass when known, else the known part. */
export function mass_line(record: PalletRecord): { text: string; value: number } {
  return record.weight === null ? { text: GROSS_MASS_UNKNOWN, value: record.knownWeight } : { text: GROSS_MASS, value: record.weight }
}

export interface ContentLine {
  step: number
  name: string
  instance: number
  size: [number, number, number]
}

/** The pallet's boxes in assembly order. */
export function contents_lines(record: PalletRecord): ContentLine[] {
  return [...record.items]
    .sort((a, b) => a.placement.step - b.placement.step)
    .map((i) => ({ step: i.placement.step, name: i.cargo.name, instance: i.sourceInstance, size: [i.placement.length, i.placement.width, i.placement.height] }))
}
