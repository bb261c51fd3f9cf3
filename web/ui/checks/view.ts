// What the checks tab, the review dialogs and the history dialog show, as plain data computed from the
// project, its plan and the core's reports. Every text is passed through `tr`, numbers through `locale`.
import type { AxleReport, AxleRowStatus } from '../../engine/core/axleLoads'
import { BALANCE_TEXTS } from '../../engine/core/analysisTexts'
import { CTU_2014_PROFILE } from '../../engine/core/balanceProfile'
import type { BalanceReport } from '../../engine/core/containerBalance'
import type { Plan, Project, Vec3 } from '../../engine/core/model'
import { format_measure, unit_label, type Quantity } from '../../engine/core/units'
import type { PlanQuality } from '../../engine/solvers/planQuality'
import { placedVolume } from '../../engine/solvers/solvePlan'
import { unplaced_causes, type UnplacedCause } from '../../engine/solvers/unplacedCause'
import { rowsById } from '../../engine/core/geometry'
import { NOT_PLACED_MANUALLY } from '../../engine/core/manualBuild'
import { missing_weights, place_count, total_capacity, unit_mass } from '../../engine/core/records'
import type { StoredPlanStatus } from '../../session/calculation/planStatus'
import type { Formats } from '../kit/measurements'
import { AXLES, BALANCE, CHECKS, DASH, QUALITY, REVIEW, UNKNOWN } from './texts'

function fixed(locale: string, value: number, digits: number, max = digits): string {
  return new Intl.NumberFormat(locale, { minimumFractionDigits: digits, maximumFractionDigits: max }).format(value)
}

/** A stored metric value in the project's system with a fixed number of decimals, without its unit. */
function measure(f: Formats, value: number, quantity: Quantity, digits: number): string {
  return format_measure(value, quantity, f.system ?? 'metric', { locale: f.locale, maximumFractionDigits: digits, minimumFractionDigits: digits, withUnit: false })
}

function unit(f: Formats, quantity: Quantity): string {
  return f.tr(unit_label(quantity, f.system ?? 'metric'))
}

export function percent(f: Formats, value: number | null): string {
  return value === null ? DASH : `${fixed(f.locale, value, 0, 2)}%`
}

export function mass(f: Formats, kg: number | null): string {
  return kg === null ? f.tr(UNKNOWN) : `${measure(f, kg, 'mass', 2)} ${unit(f, 'mass')}`
}

export function center(f: Formats, c: Vec3 | null): string {
  if (c === null) return f.tr(UNKNOWN)
  return `X ${measure(f, c.x, 'length', 2)} / Y ${measure(f, c.y, 'length', 2)} / Z ${measure(f, c.z, 'length', 2)} ${unit(f, 'length')}`
}

export function axle_value(f: Formats, kg: number | null): string {
  return kg === null ? DASH : measure(f, kg, 'mass', 1)
}

export interface CheckRow {
  ok: boolean
  title: string
  text: string
}

export function check_rows(f: Formats, project: Project, plan: Plan | undefined, status: StoredPlanStatus): CheckRow[] {
  const current = status === 'current' && plan !== undefined
  const all = place_count(project.cargo)
  const missing = missing_weights(project)
  const massText =
    missing.units > 0
      ? f.tr(CHECKS.massMissing, { p0: missing.units, p1: missing.rows })
      : f.tr(current ? CHECKS.massOk : CHECKS.massPending)
  return [
    { ok: current, title: f.tr(CHECKS.geometryTitle), text: f.tr(current ? CHECKS.geometryOk : CHECKS.geometryPending) },
    {
      ok: current && plan.unplaced.length === 0,
      title: f.tr(CHECKS.placedTitle),
      text: current ? f.tr(CHECKS.placedCount, { p0: plan.placements.length, p1: all }) : f.tr(CHECKS.afterCalculation),
    },
    { ok: current && missing.units === 0, title: f.tr(CHECKS.massTitle), text: massText },
  ]
}

/** The tab label's warning dot. */
export function checks_attention(project: Project, plan: Plan | undefined, status: StoredPlanStatus): boolean {
  return missing_weights(project).units > 0 || (status === 'current' && (plan?.unplaced.length ?? 0) > 0)
}

export interface Figure {
  label: string
  value: string
}

/** A height such as the centre of gravity's, or "unknown". */
export function height(f: Formats, cm: number | null): string {
  return cm === null ? f.tr(UNKNOWN) : `${measure(f, cm, 'length', 2)} ${unit(f, 'length')}`
}

export function quality_figures(f: Formats, q: PlanQuality): Figure[] {
  const places = (count: number) => `${count} ${f.tr(QUALITY.places, { p0: count })}`
  const upper = places(q.stacked) + (q.stackedMass === null ? '' : ` ${f.tr(QUALITY.upperMass, { p0: measure(f, q.stackedMass, 'mass', 2) })}`)
  return [
    { label: f.tr(QUALITY.placed), value: places(q.placed) },
    { label: f.tr(QUALITY.centerHeight), value: height(f, q.centerHeight) },
    { label: f.tr(QUALITY.upper), value: upper },
    { label: f.tr(QUALITY.freeFloor), value: `${measure(f, q.largestFloorRectangle, 'floorArea', 2)} ${unit(f, 'floorArea')}` },
    { label: f.tr(QUALITY.blocked), value: places(q.loadingBlocked) },
  ]
}

/** What a plan actually carries: the figures a proposal that places more units may still lose. */
export interface PlacedLoad {
  /** kg of the placed units of known weight; a pallet of unknown gross mass counts its known part. */
  mass: number
  /** Placed units whose row weight is unknown. */
  unknownMass: number
  /** m³ */
  volume: number
  /** Placed volume as a share of the containers' inner volume, percent; null without any. */
  fill: number | null
}

export function placed_load(project: Project, plan: Plan): PlacedLoad {
  const rows = rowsById(project.cargo)
  let mass = 0
  let unknownMass = 0
  for (const p of plan.placements) {
    const row = rows.get(p.cargoId)
    if (!row) continue
    mass += unit_mass(row)
    if (row.weight === null) unknownMass += 1
  }
  const volume = placedVolume(project, plan.placements)
  const capacity = total_capacity(project)
  return { mass, unknownMass, volume, fill: capacity > 0 ? (volume / capacity) * 100 : null }
}

export function load_figures(f: Formats, load: PlacedLoad): Figure[] {
  const unknown = load.unknownMass > 0 ? ` ${f.tr(QUALITY.massWithoutUnknown, { p0: load.unknownMass })}` : ''
  return [
    { label: f.tr(QUALITY.placedMass), value: `${measure(f, load.mass, 'mass', 2)} ${unit(f, 'mass')}${unknown}` },
    { label: f.tr(QUALITY.placedVolume), value: `${measure(f, load.volume, 'volume', 2)} ${unit(f, 'volume')} · ${percent(f, load.fill)}` },
  ]
}

const MASS_TOLERANCE_KG = 0.001
const VOLUME_TOLERANCE_M3 = 0.00000001

/**
 * The warning under a proposal that carries less mass or volume than the present layout, or null. It names
 * only the figures that drop: a proposal placing more and heavier units but less volume is warned of its
 * volume alone. Known mass is compared only when the proposal places no more units of unknown weight, whose
 * mass could make up the difference.
 */
export function load_drop(f: Formats, now: PlacedLoad, proposed: PlacedLoad): string | null {
  const lessMass = proposed.unknownMass <= now.unknownMass && proposed.mass < now.mass - MASS_TOLERANCE_KG
  const lessVolume = proposed.volume < now.volume - VOLUME_TOLERANCE_M3
  const massText = (load: PlacedLoad) => `${measure(f, load.mass, 'mass', 2)} ${unit(f, 'mass')}`
  const volumeText = (load: PlacedLoad) => `${measure(f, load.volume, 'volume', 2)} ${unit(f, 'volume')}`
  if (lessMass && lessVolume) return f.tr(REVIEW.lessCargo, { p0: massText(proposed), p1: massText(now), p2: volumeText(proposed), p3: volumeText(now) })
  if (lessMass) return f.tr(REVIEW.lessMass, { p0: massText(proposed), p1: massText(now) })
  if (lessVolume) return f.tr(REVIEW.lessVolume, { p0: volumeText(proposed), p1: volumeText(now) })
  return null
}

export interface AxleTableRow {
  label: string
  load: string
  limit: string
  reserve: string
  status: AxleRowStatus
  statusText: string
}

export interface AxlePanel {
  reason: string | null
  rows: AxleTableRow[]
  warnings: string[]
  /** The balance button is offered only for a calculated report of a current plan. */
  balanceEnabled: boolean
}

export function axle_panel(f: Formats, report: AxleReport, opts: { current: boolean; busy: boolean; canEdit: boolean }): AxlePanel {
  return {
    reason: report.reason === null ? null : f.tr(report.reason),
    rows: report.rows.map((r) => ({
      label: f.tr(r.label),
      load: axle_value(f, r.loadKg),
      limit: axle_value(f, r.limitKg),
      reserve: axle_value(f, r.reserveKg),
      status: r.status,
      statusText: f.tr(AXLES.statuses[r.status]),
    })),
    warnings: report.warnings.map((w) => f.tr(w)),
    balanceEnabled: opts.current && opts.canEdit && !opts.busy && report.status === 'calculated',
  }
}

export interface BalanceTableRow {
  label: string
  value: string
  limit: string
  status: string
  key: string
}

export type ProfileSource = { kind: 'link'; url: string } | { kind: 'text'; text: string } | null

/** Only the built-in reference may open an address; a user's source is text and stays text. */
export function profile_source(report: BalanceReport): ProfileSource {
  if (report.profile === 'ctu-2014' && report.sourceUrl === CTU_2014_PROFILE.sourceUrl) return { kind: 'link', url: CTU_2014_PROFILE.sourceUrl }
  if (report.profile === 'custom' && report.reference) return { kind: 'text', text: report.reference }
  return null
}

export function balance_rows(f: Formats, report: BalanceReport): BalanceTableRow[] {
  return report.rows.map((r) => ({
    key: r.status,
    label: f.tr(BALANCE_TEXTS.rows[r.key]),
    value: percent(f, r.value),
    limit: percent(f, r.limit),
    status: f.tr(BALANCE_TEXTS.statuses[r.status]),
  }))
}

export function halves_rows(f: Formats, report: BalanceReport): { label: string; mass: string; share: string }[] {
  const range = (a: string, b: string) => (a === b ? a : `${a}–${b}`)
  return (
    [
      [BALANCE.nearEnd, report.halves.front],
      [BALANCE.nearDoors, report.halves.rear],
    ] as const
  ).map(([label, h]) => ({
    label: f.tr(label),
    mass: range(mass(f, h.minKg), mass(f, h.maxKg)),
    share: range(percent(f, h.minPercent), percent(f, h.maxPercent)),
  }))
}

export interface UnplacedGroup {
  rowId: string
  name: string
  reason: string
  count: number
  /** Whether the packer left some of its units out; units only waiting to be placed by hand are not its misfits. */
  packerLeft: boolean
  /** What the plan shows leaves no room for the row, beside the stored reason; absent when it shows nothing. */
  cause?: string
}

const CAUSE_TEXTS: Record<UnplacedCause, string> = { payload: CHECKS.causePayload, floor: CHECKS.causeFloor, mixed: CHECKS.causeMixed }

/** One entry per row with unplaced units, in cargo order, with the reason of its first unplaced unit. */
export function unplaced_groups(f: Formats, project: Project, plan: Plan | undefined): UnplacedGroup[] {
  if (!plan) return []
  const causes = unplaced_causes(project, plan)
  return project.cargo.flatMap((r) => {
    const units = plan.unplaced.filter((u) => u.cargoId === r.id)
    if (units.length === 0) return []
    const packerLeft = units.some((u) => u.reason !== NOT_PLACED_MANUALLY)
    const group: UnplacedGroup = { rowId: r.id, name: r.name, reason: f.tr(units[0]!.reason), count: units.length, packerLeft }
    const cause = causes.get(r.id)
    if (cause) group.cause = f.tr(CAUSE_TEXTS[cause])
    return [group]
  })
}

/** History rows shown: the newest first, five at first and ten more per press. */
export function shown_history_count(total: number, presses: number): number {
  return Math.min(total, 5 + 10 * presses)
}
