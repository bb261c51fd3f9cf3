// Axle balancing: groups of units that rest on each other slide along the body, or two groups of equal length
// swap places, so that uplift and overloads go away and the axles even out, with no axle or mass row getting
// worse than in the current plan. Nothing is lifted, turned or moved across. It never fails: a refusal is a reason.

import { PLAN_NOT_CURRENT } from '../core/analysisTexts'
import { axle_loads, type AxleReport, type AxleRow } from '../core/axleLoads'
import { plan_fingerprint } from '../core/fingerprint'
import { rowsById, supporters_of, type RowLookup } from '../core/geometry'
import type { Placement, Plan, Project } from '../core/model'
import { clearancesOf } from '../core/readings'
import { container_body, unit_mass } from '../core/records'
import { build_straight_sequence } from '../core/sequence'
import { compare_code_units } from '../core/textRules'
import { validate_project } from '../core/validate'
import { verify_plan } from '../core/verify'
import { plan_quality, type PlanQuality } from './planQuality'

export const MORE_EVEN_AXLE_LOADS = 'Более равномерная нагрузка на оси'
export const COMPLETE_AXLE_MODEL = 'Для автоматической балансировки заполните модель осей, массы и хотя бы одну допустимую нагрузку на ось.'
export const NO_SAFE_AXLE_IMPROVEMENT = 'Безопасное улучшение нагрузки на оси не найдено. Текущий план сохранён.'

export interface AxleBalanceOptions {
  maxAttempts?: number
  maxTimeMs?: number
  /** Called with the number of tries on the first, on every 20th and once more at the end. */
  progress?: (attempts: number) => void
  /** Milliseconds; tests pass their own clock. */
  now?: () => number
}

export interface AxleCandidate {
  id: 'axle-balanced'
  title: string
  plan: Plan
  axles: AxleReport[]
}

export interface AxleOptimization {
  fingerprint: string
  baseline: AxleReport[]
  candidates: AxleCandidate[]
  attempts: number
  duration: number
  /** Source-language text, or null with a candidate. */
  reason: string | null
}

/** [uplift, overload, peak, spread]; lower is better in that order. */
export type AxleMetric = [number, number, number, number]

const AXLE_KEYS = new Set(['front', 'rear', 'tractor-front', 'tractor-rear'])
const METRIC_TOLERANCE = 0.00000001
const ROW_TOLERANCE = 0.001
const MOVE_TOLERANCE = 0.001
const PROGRESS_EVERY = 20
const PASSES = 2

/** The metric of one report, or undefined when it has no calculated axle with a load and a limit. */
export function axle_metrics(report: AxleReport): AxleMetric | undefined {
  if (report.status !== 'calculated') return undefined
  const isAxle = (r: AxleRow) => AXLE_KEYS.has(r.key) && r.loadKg !== null && r.limitKg !== null
  if (!report.rows.some(isAxle)) return undefined
  const gross = Math.max(1, report.grossMass ?? 1)
  let uplift = 0
  let overload = 0
  let peak = -Infinity
  let spread = 0
  for (const r of report.rows) {
    if (r.loadKg === null) continue
    uplift += Math.max(0, -r.loadKg) / gross
    if (r.limitKg !== null) overload += Math.max(0, r.loadKg / r.limitKg - 1)
    if (isAxle(r)) {
      const ratio = r.loadKg / (r.limitKg as number)
      peak = Math.max(peak, ratio)
      spread += ratio * ratio
    }
  }
  return [uplift, overload, peak, spread]
}

/** The metric of a plan's reports, or undefined when some configured body is not fully calculated. */
export function plan_axle_metric(reports: readonly AxleReport[]): AxleMetric | undefined {
  const configured = reports.filter((r) => r.status !== 'not-configured')
  if (configured.length === 0 || configured.some((r) => r.status !== 'calculated')) return undefined
  const metrics = configured.map(axle_metrics).filter((m): m is AxleMetric => m !== undefined)
  if (metrics.length === 0) return undefined
  return [
    metrics.reduce((s, m) => s + m[0], 0),
    metrics.reduce((s, m) => s + m[1], 0),
    Math.max(...metrics.map((m) => m[2])),
    metrics.reduce((s, m) => s + m[3], 0),
  ]
}

export function metric_better(a: readonly number[], b: readonly number[]): boolean {
  for (let i = 0; i < a.length; i++) {
    if (Math.abs(a[i]! - b[i]!) > METRIC_TOLERANCE) return a[i]! < b[i]!
  }
  return false
}

/** No row may lift off anew or pass its limit by more than the baseline already did. */
export function no_row_worse(baseline: readonly AxleReport[], next: readonly AxleReport[]): boolean {
  for (let c = 0; c < next.length; c++) {
    for (const row of next[c]!.rows) {
      const before = baseline[c]?.rows.find((r) => r.key === row.key)
      if (!before || before.loadKg === null || row.loadKg === null) continue
      const load = row.loadKg
      if (load < -ROW_TOLERANCE && load < Math.min(0, before.loadKg) - ROW_TOLERANCE) return false
      if (row.limitKg !== null && load > Math.max(row.limitKg, before.loadKg) + ROW_TOLERANCE) return false
    }
  }
  return true
}

function issueCount(q: PlanQuality, code: string): number {
  return q.issues.filter((i) => i.code === code).length
}

function qualityKept(q: PlanQuality, q0: PlanQuality): boolean {
  if (q.loadingBlocked > q0.loadingBlocked) return false
  if (issueCount(q, 'pressure') > issueCount(q0, 'pressure') || issueCount(q, 'tipping') > issueCount(q0, 'tipping')) return false
  return q.centerHeight === null || q0.centerHeight === null || q.centerHeight <= q0.centerHeight + ROW_TOLERANCE
}

/** The units of one container joined by support, each in plan order, ordered by their first unit's id. */
export function support_clusters(placements: readonly Placement[], rows: RowLookup, container: number): Placement[][] {
  const units = placements.filter((p) => p.container === container)
  const index = new Map(units.map((p, i) => [p, i]))
  const parent = units.map((_, i) => i)
  const root = (i: number): number => (parent[i] === i ? i : (parent[i] = root(parent[i]!)))
  units.forEach((p, i) => {
    const row = rows.get(p.cargoId)
    if (!row) return
    for (const s of supporters_of(p, row, units, rows)) parent[root(i)] = root(index.get(s)!)
  })
  const groups = new Map<number, Placement[]>()
  units.forEach((p, i) => {
    const r = root(i)
    const group = groups.get(r)
    if (group) group.push(p)
    else groups.set(r, [p])
  })
  return [...groups.values()].sort((a, b) => compare_code_units(a[0]!.unitId, b[0]!.unitId))
}

function extent(units: readonly Placement[]): [number, number] {
  return [Math.min(...units.map((p) => p.x)), Math.max(...units.map((p) => p.x + p.length))]
}

const round6 = (v: number) => Math.round(v * 1_000_000) / 1_000_000

class AxleSearch {
  readonly rows: RowLookup
  readonly pinned: Set<string>
  readonly q0: PlanQuality
  attempts = 0
  best: Plan
  bestReports: AxleReport[]
  bestMetric: AxleMetric

  constructor(
    readonly project: Project,
    current: Plan,
    readonly baseline: AxleReport[],
    baseMetric: AxleMetric,
    readonly maxAttempts: number,
    private readonly budgetLeft: () => boolean,
    private readonly progress?: (attempts: number) => void,
  ) {
    this.rows = rowsById(project.cargo)
    this.pinned = new Set((project.fixedPlacements ?? []).map((p) => p.unitId))
    this.q0 = plan_quality(project, current)
    this.best = structuredClone(current)
    this.bestReports = baseline
    this.bestMetric = baseMetric
  }

  spent(): boolean {
    return this.attempts >= this.maxAttempts || !this.budgetLeft()
  }

  /** Where the unit stands in the best plan now. */
  placement(unitId: string): Placement {
    return this.best.placements.find((p) => p.unitId === unitId)!
  }

  reports(plan: Plan): AxleReport[] {
    return Array.from({ length: this.project.equipment.count }, (_, c) => axle_loads(this.project, plan, c))
  }

  /** One try: shifts along x by unit id; the copy becomes the best when it is better and safe. */
  tryMove(shifts: ReadonlyMap<string, number>): void {
    if (this.spent()) return
    this.attempts++
    if (this.attempts === 1 || this.attempts % PROGRESS_EVERY === 0) this.progress?.(this.attempts)
    const plan = structuredClone(this.best)
    const touched = new Set<number>()
    for (const p of plan.placements) {
      const shift = shifts.get(p.unitId)
      if (shift === undefined) continue
      p.x = round6(p.x + shift)
      touched.add(p.container)
    }
    try {
      // Steps are renumbered in place on the copies; straight-through loading must stay possible.
      for (const c of touched) {
        build_straight_sequence(
          plan.placements.filter((p) => p.container === c),
          this.rows,
          container_body(this.project, c),
          this.project,
        )
      }
    } catch {
      return
    }
    if (!verify_plan(this.project, plan)) return
    const reports = this.reports(plan)
    const metric = plan_axle_metric(reports)
    if (!metric || !metric_better(metric, this.bestMetric) || !no_row_worse(this.baseline, reports)) return
    if (!qualityKept(plan_quality(this.project, plan), this.q0)) return
    this.best = plan
    this.bestReports = reports
    this.bestMetric = metric
  }

  hasPin(units: readonly Placement[]): boolean {
    return units.some((p) => this.pinned.has(p.unitId))
  }

  currentExtent(ids: readonly string[]): [number, number] {
    return extent(ids.map((id) => this.placement(id)))
  }

  searchContainer(c: number): void {
    const body = container_body(this.project, c)
    const model = body.axles
    if (!model || !axle_metrics(this.bestReports[c]!)) return
    const clusters = support_clusters(this.best.placements, this.rows, c)
      .filter((units) => !this.hasPin(units))
      .map((units) => units.map((p) => p.unitId))
    const wall = clearancesOf(this.project).wall ?? 0
    for (let ci = 0; ci < clusters.length; ci++) {
      if (this.spent()) return
      const ids = clusters[ci]!
      const recorded = ids.map((id) => this.placement(id))
      const [x0, x1] = extent(recorded)
      const low = wall - x0
      const high = body.length - wall - x1
      const shifts: number[] = []
      const weight = recorded.reduce((s, p) => s + unit_mass(this.rows.get(p.cargoId)!), 0)
      const report = this.bestReports[c]!
      const front = report.rows.find((r) => r.key === 'front')?.loadKg ?? null
      const { frontLimit, rearLimit, frontSupportX, rearSupportX } = model
      if (weight > 0 && frontLimit !== null && rearLimit !== null && front !== null && report.grossMass !== null && frontSupportX !== null && rearSupportX !== null) {
        const target = (report.grossMass * frontLimit) / (frontLimit + rearLimit)
        shifts.push(((front - target) * (rearSupportX - frontSupportX)) / weight)
      }
      shifts.push(low, high)
      for (let k = 0; k <= 16; k++) shifts.push(low + ((high - low) * k) / 16)
      for (const other of support_clusters(this.best.placements, this.rows, c)) {
        const [a, b] = extent(other)
        shifts.push(a - body.gap - x1, b + body.gap - x0)
      }
      const firstX = recorded[0]!.x
      const tried = new Set<string>()
      for (const shift of shifts) {
        if (this.spent()) return
        const text = shift.toFixed(6)
        if (tried.has(text) || Math.abs(shift) < MOVE_TOLERANCE || shift < low - MOVE_TOLERANCE || shift > high + MOVE_TOLERANCE) continue
        tried.add(text)
        const move = shift + (firstX - this.placement(ids[0]!).x)
        this.tryMove(new Map(ids.map((id) => [id, move])))
      }
      for (const otherIds of clusters.slice(ci + 1)) {
        if (this.spent()) return
        const [a, b] = this.currentExtent(otherIds)
        const [t0, t1] = this.currentExtent(ids)
        if (Math.abs(b - a - (t1 - t0)) > MOVE_TOLERANCE) continue
        const delta = a - t0
        this.tryMove(new Map([...ids.map((id): [string, number] => [id, delta]), ...otherIds.map((id): [string, number] => [id, -delta])]))
      }
    }
  }
}

/** Malformed input must still come back as a refusal, not a thrown error. */
function fingerprintOrEmpty(project: Project): string {
  try {
    return plan_fingerprint(project)
  } catch {
    return ''
  }
}

/** One proposal with better axle loads, or a reason why there is none. */
export function balance_axles(project: Project, current: Plan, options: AxleBalanceOptions = {}): AxleOptimization {
  const now = options.now ?? (() => performance.now())
  const started = now()
  const attemptsOption = typeof options.maxAttempts === 'number' && Number.isFinite(options.maxAttempts) ? Math.floor(options.maxAttempts) : 360
  const maxAttempts = Math.min(1000, Math.max(1, attemptsOption))
  const timeOption = typeof options.maxTimeMs === 'number' && Number.isFinite(options.maxTimeMs) ? options.maxTimeMs : 6000
  const maxTimeMs = Math.min(15_000, Math.max(50, timeOption))
  const valid = validate_project(project).length === 0
  const fingerprint = fingerprintOrEmpty(project)
  const count = valid ? project.equipment.count : 0
  const baseline = Array.from({ length: count }, (_, c) => axle_loads(project, current, c))
  const refuse = (reason: string): AxleOptimization => ({ fingerprint, baseline, candidates: [], attempts: 0, duration: 0, reason })

  if (!valid || !verify_plan(project, current)) return refuse(PLAN_NOT_CURRENT)
  const baseMetric = plan_axle_metric(baseline)
  if (!baseMetric) return refuse(COMPLETE_AXLE_MODEL)

  const search = new AxleSearch(project, current, baseline, baseMetric, maxAttempts, () => now() - started < maxTimeMs, options.progress)
  for (let pass = 0; pass < PASSES && !search.spent(); pass++) {
    for (let c = 0; c < count && !search.spent(); c++) search.searchContainer(c)
  }

  const improved = metric_better(search.bestMetric, baseMetric)
  const duration = now() - started
  options.progress?.(search.attempts)
  return {
    fingerprint,
    baseline,
    candidates: improved ? [{ id: 'axle-balanced', title: MORE_EVEN_AXLE_LOADS, plan: search.best, axles: search.bestReports }] : [],
    attempts: search.attempts,
    duration,
    reason: improved ? null : NO_SAFE_AXLE_IMPROVEMENT,
  }
}
