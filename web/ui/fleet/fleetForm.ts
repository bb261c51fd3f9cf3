// The fleet dialog's comparison options as the user edits them: the form restored from the project's saved
// comparison, its checks, and the changes a type toggle or a rate makes. Rates are kept under keys the
// user's vehicles give, so they are own properties, never the object's prototype.
import type { FleetOptions, Project } from '../../engine/core/model'
import { container_rate_keys, FleetSearchLimits } from '../../engine/solvers/fleetOptions'
import { default_fleet_presets, load_fleet_settings, type FleetSettingsIssue } from '../../engine/solvers/fleetSettings'
import { rates_of, some_usable_rate } from './fleetDialogModel'

export interface FleetForm {
  presetIds: string[]
  maxVehicles: string
  objective: FleetOptions['objective']
  currency: string
  rateDate: string
  rates: Record<string, string>
}

function own_entry(target: Record<string, string>, key: string, value: string): void {
  Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true })
}

/** The day in the local calendar, as a date field holds it. */
export function local_day(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`
}

/** The saved comparison of the project with its remarks, or the defaults for its vehicles rated today. */
export function initial_form(project: Project, today: Date): { form: FleetForm; issues: FleetSettingsIssue[] } {
  const defaults = default_fleet_presets(project)
  const loaded = load_fleet_settings(project, project.fleetComparison, defaults)
  if (!loaded) return { form: { presetIds: defaults, maxVehicles: String(FleetSearchLimits.maxVehicles), objective: 'units', currency: 'EUR', rateDate: local_day(today), rates: {} }, issues: [] }
  const { options } = loaded
  const rates: Record<string, string> = {}
  for (const [key, value] of Object.entries(options.rates)) own_entry(rates, key, String(value))
  return { form: { presetIds: options.presetIds, maxVehicles: String(options.maxVehicles), objective: options.objective, currency: options.currency, rateDate: options.rateDate, rates }, issues: loaded.issues }
}

/** A whole number of vehicles from 1 to the search's limit. */
export const valid_limit = (text: string) => /^\d+$/.test(text) && Number(text) >= 1 && Number(text) <= FleetSearchLimits.maxVehicles

/** The form can be searched: some type, a valid limit and a rate date, and for cost some usable rate. */
export function form_ready(form: FleetForm): boolean {
  const valid = form.presetIds.length > 0 && valid_limit(form.maxVehicles) && form.rateDate !== ''
  return valid && (form.objective !== 'cost' || some_usable_rate(form.rates))
}

/** The types after a toggle of one; null when it would select more than the search compares. */
export function toggled_presets(presetIds: readonly string[], id: string): string[] | null {
  if (presetIds.includes(id)) return presetIds.filter((x) => x !== id)
  return presetIds.length >= FleetSearchLimits.maxSelectedPresets ? null : [...presetIds, id]
}

/**
 * The change a new choice of types makes. A rate field goes with its type unless a current vehicle keeps
 * the row, so no rate the user can no longer see or clear reaches the search; with no usable rate left,
 * cost is no longer the objective.
 */
export function with_presets(form: FleetForm, presetIds: string[], project: Pick<Project, 'equipment' | 'containers'>): Partial<FleetForm> {
  const shown = new Set([...presetIds, ...container_rate_keys(project)])
  const rates: Record<string, string> = {}
  for (const [key, text] of Object.entries(form.rates)) if (shown.has(key)) own_entry(rates, key, text)
  const next: Partial<FleetForm> = { presetIds, rates }
  if (form.objective === 'cost' && !some_usable_rate(rates)) next.objective = 'units'
  return next
}

/** The change a typed rate makes: with no usable rate left, cost is no longer the objective. */
export function with_rate(form: FleetForm, key: string, text: string): Partial<FleetForm> {
  const rates = { ...form.rates }
  own_entry(rates, key, text)
  const next: Partial<FleetForm> = { rates }
  if (form.objective === 'cost' && !some_usable_rate(rates)) next.objective = 'units'
  return next
}

/** The options the search compares. */
export function search_options(form: FleetForm): FleetOptions {
  return { presetIds: form.presetIds, maxVehicles: Number(form.maxVehicles), objective: form.objective, currency: form.currency, rateDate: form.rateDate, rates: rates_of(form.rates) }
}
