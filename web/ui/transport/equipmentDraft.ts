// The transport form's rules: the draft of one body per container, what an edit does to the
// edited bodies, the field ranges and the record handed to saving. No React, no store.
import { CUSTOM_BODY_NAME, CUSTOM_PRESET, find_preset, findBody, is_sea_container } from '../../engine/core/catalogue'
import { canonical_json } from '../../engine/core/fingerprint'
import { default_axle_model, default_tractor_model, type AxleKind, type AxleModel } from '../../engine/core/axleModel'
import { default_balance_profile, type BalanceProfileKind, type ContainerBalanceProfile } from '../../engine/core/balanceProfile'
import { TRANSPORT_QUANTITY_RANGE } from '../../engine/core/messages'
import { container_body } from '../../engine/core/records'
import type { Equipment, Project } from '../../engine/core/model'

/** The stored name of a body the user entered; translated when shown. */

export const QUICK_PRESETS = ['20dc', '40dc', '40hc', 'van', 'truck'] as const

export const MIN_CONTAINERS = 1
export const MAX_CONTAINERS = 10

/** Metric bounds of every field of the form. */
export const FIELD_RANGES = {
  dimension: { min: 0.1, max: 100_000 },
  payload: { min: 0.1, max: 1_000_000 },
  gap: { min: 0, max: 50 },
  floorPressure: { min: 0.1 },
  axlePosition: { min: -100_000, max: 100_000 },
  axleLength: { min: 0.1, max: 100_000 },
  axleMass: { min: 0, max: 1_000_000 },
  axleLimit: { min: 0.1, max: 1_000_000 },
  tareMass: { min: 0, max: 1_000_000 },
  referenceLength: 500,
} as const

export const PERCENT_RANGES = {
  longitudinalOffsetPercent: { min: 0, max: 50 },
  transverseOffsetPercent: { min: 0, max: 50 },
  verticalCenterPercent: { min: 0, max: 100 },
  halfMassPercent: { min: 50, max: 100 },
} as const

/** "all" or the index of one container. */
export type EditTarget = 'all' | number

export type Dimension = 'length' | 'width' | 'height' | 'doorWidth' | 'doorHeight' | 'payload'
export const DIMENSIONS: readonly Dimension[] = ['length', 'width', 'height', 'doorWidth', 'doorHeight', 'payload']

/** One body per container, each with count 1: the per-container list, or the shared body repeated. */
export function draft_from_project(project: Pick<Project, 'equipment' | 'containers'>): Equipment[] {
  const count = Math.min(MAX_CONTAINERS, Math.max(MIN_CONTAINERS, Math.trunc(project.equipment.count) || 1))
  return Array.from({ length: count }, (_, i) => ({ ...structuredClone(container_body(project, i)), count: 1 }))
}

export function shown_body(draft: readonly Equipment[], target: EditTarget): Equipment {
  return draft[target === 'all' ? 0 : target] ?? draft[0]!
}

const comparable = (body: Equipment) => {
  const { count: _count, ...rest } = body
  return JSON.stringify(canonical_json(rest))
}

/** Some body differs from the first, counts aside. */
export function is_mixed_fleet(draft: readonly Equipment[]): boolean {
  const first = comparable(draft[0]!)
  return draft.some((b) => comparable(b) !== first)
}

/** The body is a quick preset with exactly the catalogue's figures. */
export function quick_preset_of(body: Equipment): string | undefined {
  const entry = (QUICK_PRESETS as readonly string[]).includes(body.preset) ? find_preset(body.preset) : undefined
  if (!entry || DIMENSIONS.some((k) => body[k] !== entry.equipment[k])) return undefined
  return body.preset
}

/** The simple presentation must open its details to show this fleet honestly. */
export function needs_detail(draft: readonly Equipment[]): boolean {
  const first = draft[0]!
  return (
    is_mixed_fleet(draft) ||
    quick_preset_of(first) === undefined ||
    first.gap > 0 ||
    first.floorPressureLimit !== undefined ||
    first.axles !== undefined ||
    first.containerBalance !== undefined
  )
}

/** Applies `change` to the edited bodies: every one for "all", else the target alone. */
export function edit_target(draft: readonly Equipment[], target: EditTarget, change: (body: Equipment) => Equipment): Equipment[] {
  return draft.map((body, i) => (target === 'all' || target === i ? change(body) : body))
}

function without_models(body: Equipment): Equipment {
  const { axles: _axles, containerBalance: _balance, ...rest } = body
  return rest
}

/** A changed figure makes the body the user's own: its preset data and models no longer describe it. */
export function edit_dimension(draft: readonly Equipment[], target: EditTarget, key: Dimension, value: number | null): Equipment[] {
  return edit_target(draft, target, (body) => ({ ...without_models(body), preset: CUSTOM_PRESET, name: CUSTOM_BODY_NAME, [key]: value ?? 0 }))
}

export function edit_gap(draft: readonly Equipment[], target: EditTarget, value: number | null): Equipment[] {
  return edit_target(draft, target, (body) => ({ ...body, gap: value ?? 0 }))
}

/** The preset's body in place of the edited ones, keeping the gap of the body shown. */
export function choose_preset(draft: readonly Equipment[], target: EditTarget, key: string): Equipment[] {
  const preset = find_preset(key)?.equipment ?? findBody(key)
  if (!preset) return [...draft]
  const gap = shown_body(draft, target).gap
  return edit_target(draft, target, () => ({ ...without_models(structuredClone(preset)), count: 1, gap }))
}

/** "Your transport": the current figures under the custom name; a preset's balance profile no longer applies. */
export function make_custom(draft: readonly Equipment[], target: EditTarget): Equipment[] {
  return edit_target(draft, target, (body) => {
    const { containerBalance, ...rest } = body
    const keepBalance = containerBalance !== undefined && find_preset(body.preset) === undefined
    return { ...rest, ...(keepBalance ? { containerBalance } : {}), preset: CUSTOM_PRESET, name: CUSTOM_BODY_NAME }
  })
}

export interface Resized {
  draft: Equipment[]
  target: EditTarget
}

/** Bodies keep their place; added ones copy the last body without its models; a target past the end becomes "all". */
export function resize_draft(draft: readonly Equipment[], target: EditTarget, count: number): Resized {
  if (!Number.isInteger(count) || count < MIN_CONTAINERS || count > MAX_CONTAINERS) throw new Error(TRANSPORT_QUANTITY_RANGE)
  const last = draft[draft.length - 1]!
  const next = draft.slice(0, count)
  while (next.length < count) next.push(without_models(structuredClone(last)))
  return { draft: next, target: target !== 'all' && target >= count ? 'all' : target }
}

/** The count typed into the quantity field, or undefined when the input is to be ignored. */
export function parse_count(text: string): number | undefined {
  if (!/^\s*\d+\s*$/.test(text)) return undefined
  const count = Number(text)
  return count >= MIN_CONTAINERS && count <= MAX_CONTAINERS ? count : undefined
}

export function set_floor_pressure(draft: readonly Equipment[], target: EditTarget, value: number | null): Equipment[] {
  return edit_target(draft, target, (body) => {
    const { floorPressureLimit: _old, ...rest } = body
    return value === null ? rest : { ...rest, floorPressureLimit: value }
  })
}

export function set_axles(draft: readonly Equipment[], target: EditTarget, axles: AxleModel | undefined): Equipment[] {
  return edit_target(draft, target, (body) => {
    const { axles: _old, ...rest } = body
    return axles === undefined ? rest : { ...rest, axles: structuredClone(axles) }
  })
}

export function set_balance(draft: readonly Equipment[], target: EditTarget, profile: ContainerBalanceProfile | undefined): Equipment[] {
  return edit_target(draft, target, (body) => {
    const { containerBalance: _old, ...rest } = body
    return profile === undefined ? rest : { ...rest, containerBalance: structuredClone(profile) }
  })
}

/** "Calculate axle loads" switched on: a semitrailer model for the body's length. */
export function axles_switched_on(body: Equipment): AxleModel {
  return default_axle_model('semitrailer', body.length)
}

/** Only a semitrailer pulls a tractor. */
export function change_axle_kind(model: AxleModel, kind: AxleKind): AxleModel {
  const { tractor, ...rest } = model
  return kind === 'semitrailer' && tractor !== undefined ? { ...rest, kind, tractor } : { ...rest, kind }
}

export function toggle_tractor(model: AxleModel, on: boolean): AxleModel {
  const { tractor: _old, ...rest } = model
  return on && model.kind === 'semitrailer' ? { ...rest, tractor: default_tractor_model() } : rest
}

/** The built-in reference exists only for sea containers; every other body starts with custom limits. */
export function balance_switched_on(body: Equipment): ContainerBalanceProfile {
  return default_balance_profile(is_sea_container(body) ? 'ctu-2014' : 'custom')
}

/** The new profile's defaults with the tare mass and tare centre kept. */
export function switch_balance_profile(profile: ContainerBalanceProfile, kind: BalanceProfileKind): ContainerBalanceProfile {
  return { ...default_balance_profile(kind), tareWeight: profile.tareWeight, tareCenter: { ...profile.tareCenter } }
}

export interface EquipmentToSave {
  /** The first body carrying the container count. */
  equipment: Equipment
  /** The full per-container list, each with count 1. */
  containers: Equipment[]
}

export function equipment_to_save(draft: readonly Equipment[]): EquipmentToSave {
  return {
    equipment: { ...structuredClone(draft[0]!), count: draft.length },
    containers: draft.map((b) => ({ ...structuredClone(b), count: 1 })),
  }
}

/** The project as it would be saved, for validation before saving. */
export function project_with_draft<P extends Project>(project: P, draft: readonly Equipment[]): P {
  const { equipment, containers } = equipment_to_save(draft)
  return { ...project, equipment, containers }
}
