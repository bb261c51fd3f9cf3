// The fleet search's limits and the rules shared by the page and the worker: the option check, the rate key
// of a body, a fleet's transport cost in whole cents, and the order and dominance of evaluated fleets.

import { find_preset } from '../core/catalogue'
import { PlannerError } from '../core/messages'
import type { Equipment, FleetOptions, Plan, Project } from '../core/model'
import { container_body } from '../core/records'
import { is_calendar_date } from '../core/rfc3339'
import { isPlainObject } from '../core/textRules'
import * as T from './fleetTexts'

export interface FleetSearchLimitTable {
  /** Vehicle types compared in one search. */
  maxSelectedPresets: number
  /** Highest vehicle count of a trial fleet, and the default of the user's limit. */
  maxVehicles: number
  /** Solver runs per search. */
  maxAttempts: number
  /** Search time budget, ms. */
  maxTimeMs: number
  /** Candidates returned, and failure reasons shown. */
  maxCandidates: number
  /** Highest rate per vehicle, in cents. */
  maxUnitRateCents: number
}

// The stored comparison record allows more than one search uses; the table must stay inside it.
const STORED_MAX_PRESETS = 32
const STORED_MAX_VEHICLES = 100
const STORED_MAX_RATE_CENTS = 1_000_000_000_000

/** Throws when the table could not drive a search that the stored record can hold. */
export function checkFleetSearchLimits(limits: FleetSearchLimitTable): FleetSearchLimitTable {
  const values = Object.values(limits)
  const sound =
    values.every((v) => Number.isSafeInteger(v) && v > 0) &&
    limits.maxVehicles <= 10 &&
    limits.maxSelectedPresets + 1 <= limits.maxCandidates &&
    limits.maxSelectedPresets <= STORED_MAX_PRESETS &&
    limits.maxVehicles <= STORED_MAX_VEHICLES &&
    limits.maxUnitRateCents <= STORED_MAX_RATE_CENTS
  if (!sound) throw new Error(T.FLEET_CONFIGURATION_INVALID)
  return Object.freeze({ ...limits })
}

export const FleetSearchLimits: Readonly<FleetSearchLimitTable> = checkFleetSearchLimits({
  maxSelectedPresets: 4,
  maxVehicles: 10,
  maxAttempts: 36,
  maxTimeMs: 12000,
  maxCandidates: 12,
  maxUnitRateCents: 100_000_000,
})

export const FLEET_CURRENCIES = ['EUR', 'USD'] as const
export type FleetCurrency = (typeof FLEET_CURRENCIES)[number]

export function isFleetCurrency(value: unknown): value is FleetCurrency {
  return FLEET_CURRENCIES.includes(value as FleetCurrency)
}

/** One evaluated fleet. */
export interface FleetCandidate {
  /** "current" for the project's own fleet, otherwise the preset, "-" and the vehicle count. */
  id: string
  project: Project
  plan: Plan
  vehicleCount: number
  placed: number
  unplaced: number
  /** Placed volume over the fleet's inner volume, %. */
  fill: number
  transportCost: number | null
  current: boolean
  pareto: boolean
}

/** A trial that could not be evaluated. */
export interface FleetSearchError {
  presetId: string
  count: number
  /** Source-language text. */
  reason: string
}

/** A trial fleet named by its type and vehicle count. */
export interface FleetTrial {
  presetId: string
  count: number
}

export interface FleetSearchResult {
  fingerprint: string
  candidates: FleetCandidate[]
  attempts: number
  duration: number
  limited: boolean
  /**
   * When the budget stopped the search: the next fleet of each type left open that could still have ranked
   * before the best one found, in the order they would have been tried. Empty when only fleets that cannot
   * beat the best were left.
   */
  untried?: FleetTrial[]
  errors: FleetSearchError[]
  options: FleetOptions
}

function shortestDecimal(value: number): string {
  const rounded = Math.round(value * 1000) / 1000
  return String(rounded === 0 ? 0 : rounded)
}

/** The key a per-vehicle rate is stored under: the catalogue preset, or the body's own figures. */
export function vehicle_rate_key(body: Pick<Equipment, 'preset' | 'length' | 'width' | 'height' | 'doorWidth' | 'doorHeight' | 'payload'>): string {
  if (find_preset(body.preset) !== undefined) return body.preset
  const n = shortestDecimal
  return `body:v1:${n(body.length)}x${n(body.width)}x${n(body.height)}/${n(body.doorWidth)}x${n(body.doorHeight)}/${n(body.payload)}`
}

/** The rate keys of the project's containers, one per container, in order. */
export function container_rate_keys(project: Pick<Project, 'equipment' | 'containers'>): string[] {
  const keys: string[] = []
  for (let i = 0; i < project.equipment.count; i++) keys.push(vehicle_rate_key(container_body(project, i)))
  return keys
}

/** An amount's whole cents, or null when it is not a rate the search accepts. */
export function rate_cents(amount: unknown): number | null {
  if (typeof amount !== 'number' || !Number.isFinite(amount) || amount < 0) return null
  const cents = Math.round(amount * 100)
  if (!Number.isSafeInteger(cents) || cents > FleetSearchLimits.maxUnitRateCents) return null
  return Math.abs(cents - amount * 100) < 0.0000001 ? cents : null
}

/** Sets a map member as an own data member, so a key such as "__proto__" cannot touch the prototype. */
export function setRate(rates: Record<string, number>, key: string, value: number): void {
  Object.defineProperty(rates, key, { value, enumerable: true, writable: true, configurable: true })
}

function fail(message: string): never {
  throw new PlannerError(message)
}

/** The options normalised for a search of this project; throws the first matching refusal. */
export function check_fleet_options(project: Pick<Project, 'equipment' | 'containers'>, input: unknown): FleetOptions {
  const options: Record<string, unknown> = isPlainObject(input) ? input : {}
  const ids = options.presetIds
  if (
    !Array.isArray(ids) ||
    ids.length < 1 ||
    ids.length > FleetSearchLimits.maxSelectedPresets ||
    new Set(ids).size !== ids.length ||
    !ids.every((id) => typeof id === 'string' && find_preset(id) !== undefined)
  ) {
    fail(T.FLEET_CHECK_PRESETS)
  }
  const maxVehicles = options.maxVehicles
  if (!Number.isSafeInteger(maxVehicles) || (maxVehicles as number) < 1 || (maxVehicles as number) > FleetSearchLimits.maxVehicles) fail(T.FLEET_CHECK_MAX_VEHICLES)
  const { objective, currency, rateDate } = options
  if ((objective !== 'units' && objective !== 'cost') || !isFleetCurrency(currency) || !is_calendar_date(rateDate)) fail(T.FLEET_CHECK_OBJECTIVE)
  if (!isPlainObject(options.rates)) fail(T.FLEET_CHECK_RATES)
  const allowed = new Set<string>([...(ids as string[]), ...container_rate_keys(project)])
  const rates: Record<string, number> = {}
  for (const [key, amount] of Object.entries(options.rates)) {
    const cents = rate_cents(amount)
    if (!allowed.has(key) || cents === null) fail(T.FLEET_CHECK_RATES)
    setRate(rates, key, cents / 100)
  }
  if (objective === 'cost' && Object.keys(rates).length === 0) fail(T.FLEET_NEED_RATE)
  return { presetIds: [...(ids as string[])], maxVehicles: maxVehicles as number, objective, rates, currency, rateDate }
}

/** The sum of the containers' rates, or null when any container has none. */
export function fleet_transport_cost(project: Pick<Project, 'equipment' | 'containers'>, rates: Record<string, number>): number | null {
  let cents = 0
  for (const key of container_rate_keys(project)) {
    if (!Object.hasOwn(rates, key)) return null
    cents += Math.round(rates[key]! * 100)
  }
  return cents / 100
}

export type Ranked = Pick<FleetCandidate, 'id' | 'unplaced' | 'vehicleCount' | 'transportCost' | 'fill' | 'current'>

function byCost(a: Ranked, b: Ranked): number {
  if (a.transportCost === null || b.transportCost === null) return (a.transportCost === null ? 1 : 0) - (b.transportCost === null ? 1 : 0)
  return a.transportCost - b.transportCost
}

/** Negative when a ranks before b under the objective; the first difference decides. */
export function fleet_rank(a: Ranked, b: Ranked, objective: FleetOptions['objective']): number {
  const complete = (a.unplaced === 0 ? 0 : 1) - (b.unplaced === 0 ? 0 : 1)
  if (complete !== 0) return complete
  if (a.unplaced !== b.unplaced) return a.unplaced - b.unplaced
  if (objective === 'cost' && byCost(a, b) !== 0) return byCost(a, b)
  if (a.vehicleCount !== b.vehicleCount) return a.vehicleCount - b.vehicleCount
  if (objective === 'units' && byCost(a, b) !== 0) return byCost(a, b)
  if (a.fill !== b.fill) return b.fill - a.fill
  if (a.current !== b.current) return a.current ? -1 : 1
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0
}

const FILL_TOLERANCE = 0.0000001

/** True when a is at least as good as b in vehicles, fill and cost, and better in one of them. */
export function fleet_dominates(a: Ranked, b: Ranked): boolean {
  if (a.unplaced > 0 || b.unplaced > 0 || a.vehicleCount > b.vehicleCount || a.fill < b.fill - FILL_TOLERANCE) return false
  const fewer = a.vehicleCount < b.vehicleCount
  const fuller = a.fill > b.fill + FILL_TOLERANCE
  if (a.transportCost === null || b.transportCost === null) return a.transportCost === null && b.transportCost === null && (fewer || fuller)
  return a.transportCost <= b.transportCost && (fewer || a.transportCost < b.transportCost || fuller)
}
