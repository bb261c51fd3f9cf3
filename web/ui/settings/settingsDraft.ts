// The project settings draft: what the dialog edits, which fields changed, and how the change is stored.
import { project_display_name } from '../../engine/core/projectName'
import type { Clearances, Distribution, LoadingMode, Project, Strategy, UnitSystem } from '../../engine/core/model'

export interface SettingsDraft {
  unitSystem: UnitSystem
  name: string
  reference: string
  origin: string
  destination: string
  strategy: Strategy
  distribution: Distribution
  balanceCenter: boolean
  floorFirst: boolean
  clearances: Clearances
  loadingMode: LoadingMode
  handlingLift: number
  stabilityAcceleration: number | undefined
}

export function settings_draft(project: Project): SettingsDraft {
  return {
    unitSystem: project.unitSystem ?? 'metric',
    name: project_display_name(project.name),
    reference: project.reference,
    origin: project.origin,
    destination: project.destination,
    strategy: project.strategy,
    distribution: project.distribution ?? 'volume',
    balanceCenter: project.balanceCenter ?? false,
    floorFirst: project.floorFirst !== false,
    clearances: { wall: 0, ceiling: 0, door: 0, ...project.clearances },
    loadingMode: project.loadingMode ?? 'geometry',
    handlingLift: project.handlingLift ?? 0,
    stabilityAcceleration: project.stabilityAcceleration,
  }
}

/** The project has rows, every row has a weight, and at least one weight is above 0. */
export function weights_known(project: Pick<Project, 'cargo'>): boolean {
  const rows = project.cargo
  return rows.length > 0 && rows.every((r) => typeof r.weight === 'number' && Number.isFinite(r.weight)) && rows.some((r) => (r.weight ?? 0) > 0)
}

/** Only the fields whose JSON differs from the initial copy. */
export function changed_settings(initial: SettingsDraft, draft: SettingsDraft): Partial<SettingsDraft> {
  const changes: Partial<SettingsDraft> = {}
  for (const key of Object.keys(draft) as (keyof SettingsDraft)[]) {
    if (JSON.stringify(draft[key]) !== JSON.stringify(initial[key])) (changes as Record<string, unknown>)[key] = draft[key]
  }
  return changes
}

export type SettingsSave =
  | { kind: 'none' }
  /** Only the unit system changed: stored directly, the plan kept and no history entry. */
  | { kind: 'unitSystemOnly'; project: Project }
  /** Only names and the route changed (with the unit system or not): no planning input, so the plan is kept. */
  | { kind: 'identity'; project: Project }
  | { kind: 'edit'; project: Project }

const IDENTITY_KEYS: readonly string[] = ['name', 'reference', 'origin', 'destination', 'unitSystem']

export function settings_save(project: Project, changes: Partial<SettingsDraft>): SettingsSave {
  const keys = Object.keys(changes)
  if (keys.length === 0) return { kind: 'none' }
  const next: Project = { ...project }
  for (const [key, value] of Object.entries(changes)) {
    if (value === undefined) delete (next as unknown as Record<string, unknown>)[key]
    else (next as unknown as Record<string, unknown>)[key] = value
  }
  if (keys.length === 1 && keys[0] === 'unitSystem') return { kind: 'unitSystemOnly', project: next }
  return keys.every((key) => IDENTITY_KEYS.includes(key)) ? { kind: 'identity', project: next } : { kind: 'edit', project: next }
}
