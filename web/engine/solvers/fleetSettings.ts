// The saved comparison settings as the fleet dialog restores them, with a remark for every value it had to
// change, the default types for a project, and the one-line summary of a fleet.

import { find_preset } from '../core/catalogue'
import type { Equipment, FleetOptions, Project } from '../core/model'
import { container_body } from '../core/records'
import { fleet_options_valid } from '../core/recordSchemas'
import { check_fleet_options, container_rate_keys, FleetSearchLimits, isFleetCurrency, rate_cents, setRate, vehicle_rate_key } from './fleetOptions'

export type FleetSettingsIssue =
  | { code: 'unknown_presets'; ids: string[] }
  | { code: 'too_many_presets'; saved: number; limit: number }
  | { code: 'max_vehicles_limit'; saved: number; limit: number }
  | { code: 'unsupported_currency'; currency: string }
  | { code: 'rate_over_limit'; key: string; value: number; limit: number }
  | { code: 'legacy_rate'; key: string; value: number }
  | { code: 'cost_without_rates' }

export interface LoadedFleetSettings {
  options: FleetOptions
  issues: FleetSettingsIssue[]
}

const ROAD_DEFAULTS = ['truck', 'mega', 'curtain']
const SEA_DEFAULTS = ['20dc', '40dc', '40hc']

function catalogueBodies(project: Pick<Project, 'equipment' | 'containers'>): string[] {
  const ids: string[] = []
  for (let i = 0; i < project.equipment.count; i++) {
    const preset = container_body(project, i).preset
    if (find_preset(preset) !== undefined) ids.push(preset)
  }
  return ids
}

/** The current containers' catalogue types, then three road or three sea types; distinct, at most four. */
export function default_fleet_presets(project: Pick<Project, 'equipment' | 'containers'>): string[] {
  const own = catalogueBodies(project)
  const road = own.some((id) => find_preset(id)?.category === 'road')
  return [...new Set([...own, ...(road ? ROAD_DEFAULTS : SEA_DEFAULTS)])].slice(0, FleetSearchLimits.maxSelectedPresets)
}

const isBodyKey = (key: string) => key.startsWith('body:v1:')

/** The dialog's options from the stored record, or null when there is none or it cannot be repaired. */
export function load_fleet_settings(project: Project, saved: unknown, defaults: readonly string[]): LoadedFleetSettings | null {
  if (saved === undefined || !fleet_options_valid(saved)) return null
  const record = saved as FleetOptions
  const issues: FleetSettingsIssue[] = []
  const limit = FleetSearchLimits.maxSelectedPresets

  const known = record.presetIds.filter((id) => find_preset(id) !== undefined)
  const unknown = record.presetIds.filter((id) => find_preset(id) === undefined)
  if (unknown.length > 0) issues.push({ code: 'unknown_presets', ids: unknown })
  if (known.length > limit) issues.push({ code: 'too_many_presets', saved: known.length, limit })
  const presetIds = known.length > 0 ? known.slice(0, limit) : [...defaults]

  let maxVehicles = record.maxVehicles
  if (maxVehicles > FleetSearchLimits.maxVehicles) {
    issues.push({ code: 'max_vehicles_limit', saved: maxVehicles, limit: FleetSearchLimits.maxVehicles })
    maxVehicles = FleetSearchLimits.maxVehicles
  }

  const rates: Record<string, number> = {}
  let currency = record.currency
  if (!isFleetCurrency(currency)) {
    issues.push({ code: 'unsupported_currency', currency })
    currency = 'EUR'
  } else {
    const allowed = new Set([...presetIds, ...container_rate_keys(project)])
    for (const [key, value] of Object.entries(record.rates)) {
      if (!allowed.has(key)) continue
      const cents = rate_cents(value)
      if (cents === null) issues.push({ code: 'rate_over_limit', key, value, limit: FleetSearchLimits.maxUnitRateCents / 100 })
      else setRate(rates, key, cents / 100)
    }
    for (const [key, value] of Object.entries(record.rates)) {
      if (find_preset(key) !== undefined || isBodyKey(key)) continue
      if (legacyRateApplies(project, key, rates)) issues.push({ code: 'legacy_rate', key, value })
    }
  }

  let objective = record.objective
  if (objective === 'cost' && Object.keys(rates).length === 0) {
    issues.push({ code: 'cost_without_rates' })
    objective = 'units'
  }
  const options: FleetOptions = { presetIds, maxVehicles, objective, rates, currency, rateDate: record.rateDate }
  try {
    return { options: check_fleet_options(project, options), issues }
  } catch {
    return null
  }
}

/** A rate of the former shared form matters when a current container has that preset and no rate of its own. */
function legacyRateApplies(project: Project, key: string, rates: Record<string, number>): boolean {
  for (let i = 0; i < project.equipment.count; i++) {
    const body = container_body(project, i)
    if (body.preset === key && !Object.hasOwn(rates, vehicle_rate_key(body))) return true
  }
  return false
}

export interface FleetGroup {
  count: number
  body: Equipment
}

const GROUPED = ['preset', 'name', 'length', 'width', 'height', 'doorWidth', 'doorHeight', 'payload', 'gap'] as const

/** The containers grouped by identical bodies, in order of first appearance. */
export function fleet_groups(project: Pick<Project, 'equipment' | 'containers'>): FleetGroup[] {
  const groups: FleetGroup[] = []
  for (let i = 0; i < project.equipment.count; i++) {
    const body = container_body(project, i)
    const group = groups.find((g) => GROUPED.every((k) => g.body[k] === body[k]))
    if (group) group.count++
    else groups.push({ count: 1, body })
  }
  return groups
}

/** "2 × 40′ High Cube + 1 × 20′ Dry Container", with each body's display name. */
export function fleet_summary(project: Pick<Project, 'equipment' | 'containers'>, displayName: (body: Equipment) => string): string {
  return fleet_groups(project)
    .map((g) => `${g.count} × ${displayName(g.body)}`)
    .join(' + ')
}
