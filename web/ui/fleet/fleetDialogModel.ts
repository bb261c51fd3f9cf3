// What the fleet dialog shows and allows, as plain data: the rate rows, the candidate order, the best one and
// its badges, the failure reasons, what a cut search left untried, why the chosen option cannot be applied,
// the issue texts and the amounts in the rate currency.

import { find_preset } from '../../engine/core/catalogue'

import { plan_is_current } from '../../engine/core/fingerprint'
import type { Equipment, FleetOptions, Plan, Project } from '../../engine/core/model'
import { container_body } from '../../engine/core/records'
import { fleet_rank, FleetSearchLimits, vehicle_rate_key, type FleetCandidate, type FleetSearchError, type FleetSearchResult, type FleetTrial } from '../../engine/solvers/fleetOptions'
import type { FleetSettingsIssue } from '../../engine/solvers/fleetSettings'
import { WAIT_FOR_SAVING } from '../../session/recovery/recoveryController'
import { FLEET, ISSUE_TEXTS } from './fleetTexts'

export type Translate = (text: string, params?: Record<string, string | number>) => string

/** An amount in the currency, in the locale; the number and the code when the formatter refuses the code. */
export function formatAmount(amount: number, currency: string, locale: string): string {
  try {
    return new Intl.NumberFormat(locale, { style: 'currency', currency }).format(amount)
  } catch {
    return `${new Intl.NumberFormat(locale, { maximumFractionDigits: 2 }).format(amount)} ${currency}`
  }
}

export interface RateRow {
  key: string
  /** The row's label without "Rate: ". */
  label: string
  /** 1-based numbers of the current vehicles under this key. */
  vehicles: number[]
}

export interface BodyNames {
  /** A body's display name in the interface language. */
  name(body: Equipment): string
  /** "1203 × 235 × 239 cm · 28600 kg" in the user's units. */
  figures(body: Equipment): string
}

/** A catalogue type's display name; an id the catalogue does not know stays as it is. */
export function preset_name(presetId: string, names: BodyNames): string {
  const entry = find_preset(presetId)
  return entry ? names.name(entry.equipment) : presetId
}

/** One row per selected type, then one per other rate key of the current containers. */
export function rate_rows(project: Pick<Project, 'equipment' | 'containers'>, presetIds: readonly string[], names: BodyNames): RateRow[] {
  const rows: RateRow[] = presetIds.map((id) => {
    const entry = find_preset(id)
    return { key: id, label: entry ? names.name(entry.equipment) : id, vehicles: [] }
  })
  for (let i = 0; i < project.equipment.count; i++) {
    const body = container_body(project, i)
    const key = vehicle_rate_key(body)
    const row = rows.find((r) => r.key === key)
    if (row) {
      row.vehicles.push(i + 1)
      continue
    }
    rows.push({ key, label: '', vehicles: [i + 1] })
    rows.at(-1)!.label = key.startsWith('body:v1:') ? `${names.name(body)} · ${names.figures(body)}` : names.name(body)
  }
  for (const row of rows) if (row.key.startsWith('body:v1:')) row.label = `${row.label} · № ${row.vehicles.join(', ')}`
  return rows
}

/** The candidates in ranking order under the result's objective. */
export function ranked_candidates(result: FleetSearchResult): FleetCandidate[] {
  return [...result.candidates].sort((a, b) => fleet_rank(a, b, result.options.objective))
}

export type Badge = 'current' | 'best' | 'tradeOff'

export function badges(candidate: FleetCandidate, best: FleetCandidate | undefined, options: FleetOptions): Badge[] {
  const list: Badge[] = []
  if (candidate.current) list.push('current')
  if (candidate === best) list.push('best')
  else if (candidate.pareto && candidate.vehicleCount <= options.maxVehicles) list.push('tradeOff')
  return list
}

export interface Line {
  text: string
  params?: Record<string, string | number>
}

/**
 * What the current fleet's card says it is. The search packs the current vehicles afresh, like every other
 * option, so its figures can differ from the plan the user has (one taken over from an improvement, or
 * edited by hand); the card then names that plan's own count.
 */
export function current_fleet_note(candidate: FleetCandidate, project: Project, plan: Plan | undefined): Line | null {
  if (!candidate.current) return null
  if (!plan || !plan_is_current(project, plan)) return { text: FLEET.currentRepacked }
  const placed = plan.placements.length
  return { text: FLEET.currentRepackedPlan, params: { p0: placed, p1: placed + plan.unplaced.length } }
}

export interface ReasonLines {
  lines: string[]
  /** Shown under the list when more reasons arose than are listed. */
  more: string | null
}

/** At most twelve failure reasons: count, " × ", the type's name or "Current fleet", ": ", the reason. */
export function reason_lines(errors: readonly FleetSearchError[], tr: Translate, name: (presetId: string) => string): ReasonLines {
  const limit = FleetSearchLimits.maxCandidates
  const lines = errors.slice(0, limit).map((e) => `${e.count} × ${e.presetId === 'current' ? tr(FLEET.badgeCurrent) : name(e.presetId)}: ${tr(e.reason)}`)
  return { lines, more: errors.length > limit ? tr(FLEET.showingFirst, { p0: limit, p1: errors.length }) : null }
}

/** What a search cut by its budget says of the fleets it left: those that could still beat its best, or none. */
export function untried_line(result: FleetSearchResult, name: (presetId: string) => string): Line | null {
  if (!result.limited || result.untried === undefined) return null
  if (result.untried.length === 0) return { text: FLEET.untriedNone }
  return { text: FLEET.untried, params: { p0: trials_text(result.untried, name) } }
}

/** "4 × 40′ Dry Container, 7 × 20′ Dry Container". */
export function trials_text(trials: readonly FleetTrial[], name: (presetId: string) => string): string {
  return trials.map((trial) => `${trial.count} × ${name(trial.presetId)}`).join(', ')
}

export interface ApplyContext {
  /** Editing is not allowed now. */
  disabled: boolean
  /** A search or an apply runs. */
  busy: boolean
  result: FleetSearchResult | null
  chosen: FleetCandidate | undefined
  best: FleetCandidate | undefined
  /** The chosen option is the current fleet, whose plan is already the accepted one. */
  lockedCurrent: boolean
}

/**
 * Why "Apply selected fleet" is off, shown beside it: nothing while a search or an apply runs or before
 * any result, else the first reason that holds, with what a cut search left untried when nothing fits.
 */
export function apply_block(c: ApplyContext, name: (presetId: string) => string): Line[] {
  const { result, chosen } = c
  if (c.busy || result === null) return []
  if (c.disabled) return [{ text: WAIT_FOR_SAVING }]
  const fits = chosen !== undefined && chosen.unplaced === 0
  if (!c.best && (!fits || chosen.vehicleCount > result.options.maxVehicles)) {
    const untried = result.limited && (result.untried?.length ?? 0) > 0 ? untried_line(result, name) : null
    return [{ text: result.options.objective === 'cost' ? FLEET.noBestCost : FLEET.noBestUnits }, ...(untried ? [untried] : [])]
  }
  if (chosen === undefined) return []
  if (chosen.unplaced > 0) return [{ text: FLEET.unplacedPreview, params: { p0: chosen.unplaced } }]
  if (chosen.vehicleCount > result.options.maxVehicles) return [{ text: FLEET.overLimit }]
  if (c.lockedCurrent) return [{ text: FLEET.lockedCurrent }]
  return []
}

/** The text of a remark on saved settings; amounts in the saved record's currency. */
export function issue_text(issue: FleetSettingsIssue, tr: Translate, money: (amount: number) => string, rateLabel: (key: string) => string): string {
  switch (issue.code) {
    case 'unknown_presets':
      return tr(ISSUE_TEXTS.unknown_presets, { p0: issue.ids.join(', ') })
    case 'too_many_presets':
      return tr(ISSUE_TEXTS.too_many_presets, { p0: issue.saved, p1: issue.limit })
    case 'max_vehicles_limit':
      return tr(ISSUE_TEXTS.max_vehicles_limit, { p0: issue.saved, p1: issue.limit })
    case 'unsupported_currency':
      return tr(ISSUE_TEXTS.unsupported_currency, { p0: issue.currency })
    case 'rate_over_limit':
      return tr(ISSUE_TEXTS.rate_over_limit, { p0: money(issue.value), p1: rateLabel(issue.key), p2: money(issue.limit) })
    case 'legacy_rate':
      return tr(ISSUE_TEXTS.legacy_rate, { p0: issue.key === 'custom' ? tr(FLEET.yourTransport) : rateLabel(issue.key), p1: money(issue.value) })
    case 'cost_without_rates':
      return tr(ISSUE_TEXTS.cost_without_rates)
  }
}

/** The rates of the non-empty rate fields; a field that is no number is handed on so the check refuses it. */
export function rates_of(fields: Record<string, string>): Record<string, number> {
  const rates: Record<string, number> = {}
  for (const [key, text] of Object.entries(fields)) {
    if (text.trim() === '') continue
    Object.defineProperty(rates, key, { value: Number(text.replace(',', '.')), enumerable: true, writable: true, configurable: true })
  }
  return rates
}

/** "Lower cost" is offered only while some rate field holds a finite number of at least 0. */
export function some_usable_rate(fields: Record<string, string>): boolean {
  return Object.values(rates_of(fields)).some((v) => Number.isFinite(v) && v >= 0)
}

/** The amount of a former shared rate that a body row may take over, or null. */
export function legacy_offer(rowKey: string, project: Pick<Project, 'equipment' | 'containers'>, issues: readonly FleetSettingsIssue[], savedCurrency: string | undefined, currency: string): number | null {
  if (!rowKey.startsWith('body:v1:') || savedCurrency !== currency) return null
  for (let i = 0; i < project.equipment.count; i++) {
    const body = container_body(project, i)
    if (vehicle_rate_key(body) !== rowKey) continue
    const legacy = issues.find((x) => x.code === 'legacy_rate' && x.key === body.preset)
    if (legacy && legacy.code === 'legacy_rate') return legacy.value
  }
  return null
}

/** "Fill rate": at most one decimal. */
export function percent(value: number, locale: string): string {
  return `${new Intl.NumberFormat(locale, { maximumFractionDigits: 1 }).format(value)}%`
}

export function seconds(ms: number, locale: string): string {
  return new Intl.NumberFormat(locale, { maximumFractionDigits: 1 }).format(ms / 1000)
}

