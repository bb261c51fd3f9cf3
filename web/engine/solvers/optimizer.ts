// The plan optimiser: a small seeded search for better alternatives to the current plan, offering at most one
// proposal per goal (lower centre of gravity, more usable floor, easier straight loading). It never changes
// the current plan. The seed is fixed, so the same project and plan always give the same proposals.

import { plan_fingerprint } from '../core/fingerprint'
import { rowsById, supporters_of } from '../core/geometry'
import type { Placement, Plan, Project } from '../core/model'
import { compare_code_units } from '../core/textRules'
import { verify_plan } from '../core/verify'
import { plan_quality, type PlanQuality } from './planQuality'
import { placedVolume, solve_plan, solve_variant } from './solvePlan'

export const CURRENT_LAYOUT = 'Текущая раскладка'
export const LOWER_CENTER_OF_GRAVITY = 'Ниже центр тяжести'
export const LESS_MASS_ON_TOP = 'Меньше массы наверху'
export const MORE_EVEN_MASS = 'Ровнее распределение массы'
export const MORE_USABLE_FLOOR = 'Больше полезного места на полу'
export const SIMPLER_STRAIGHT_DELIVERY = 'Проще прямая подача'

export interface OptimizeOptions {
  maxAttempts?: number
  maxTimeMs?: number
  /** Called with the attempt number (from 1) as each attempt starts. */
  progress?: (attempt: number) => void
  /** Milliseconds; the budget and `duration` are measured with it. Tests pass their own clock. */
  now?: () => number
}

export interface OptimizationCandidate {
  id: string
  /** Source-language title; empty for pool entries that were never offered. */
  title: string
  plan: Plan
  quality: PlanQuality
}

export interface OptimizationReply {
  fingerprint: string
  candidates: OptimizationCandidate[]
  attempts: number
  duration: number
  baseline: PlanQuality
}

const SORT_VARIANTS = 6
const PARTIAL_ROWS = 3
const KEY_TOLERANCE = 0.0000001
const VOLUME_TOLERANCE = 0.00000001

function clamp(value: number | undefined, fallback: number, low: number, high: number): number {
  const v = typeof value === 'number' && Number.isFinite(value) ? value : fallback
  return Math.min(high, Math.max(low, v))
}

/** The fixed-seed generator: a 32-bit LCG starting at 713, drawing from [0, 1). */
export function seeded_random(): () => number {
  let state = 713
  return () => {
    state = (state * 1664525 + 1013904223) % 4294967296
    return state / 4294967296
  }
}

/** Fisher–Yates from the last position down, in place. */
export function shuffle_in_place<T>(items: T[], draw: () => number): T[] {
  for (let j = items.length - 1; j >= 1; j--) {
    const i = Math.floor(draw() * (j + 1))
    const t = items[j]!
    items[j] = items[i]!
    items[i] = t
  }
  return items
}

/** The positions of a plan as text; steps do not count, so two plans with the same positions are the same plan. */
export function plan_signature(plan: Plan): string {
  const sorted = [...plan.placements].sort((a, b) => compare_code_units(a.unitId, b.unitId))
  return JSON.stringify(
    sorted.map((p) => [p.unitId, p.container, p.x, p.y, p.z, p.length, p.width, p.height, p.cylinderAxis ?? null, p.orientationCode ?? null]),
  )
}

/** Issues that must never get more frequent: pressure and tipping. */
export function severe_issue_count(q: PlanQuality): number {
  return q.issues.filter((i) => i.code === 'pressure' || i.code === 'tipping').length
}

export type Goal = 0 | 1 | 2

/** Lower is better, compared element by element with compare_keys. */
export function goal_key(q: PlanQuality, goal: Goal): number[] {
  const rest = [q.centerHeight ?? q.stacked, q.stackedMass ?? q.stacked, q.balanceError ?? 0]
  const head = [-q.placed, q.unplaced, severe_issue_count(q)]
  if (goal === 0) return [...head, ...rest, q.loadingBlocked]
  if (goal === 1) return [...head, -q.largestFloorRectangle, ...rest, q.loadingBlocked]
  return [...head, q.loadingBlocked, ...rest, q.loadingBlocked]
}

/** Negative when a is better, positive when b is, 0 when no pair differs by more than the tolerance. */
export function compare_keys(a: readonly number[], b: readonly number[]): number {
  for (let i = 0; i < a.length; i++) {
    const d = a[i]! - b[i]!
    if (Math.abs(d) > KEY_TOLERANCE) return d
  }
  return 0
}

function bestBy<T extends { quality: PlanQuality }>(pool: readonly T[], goal: Goal): T {
  let best = pool[0]!
  for (const entry of pool.slice(1)) if (compare_keys(goal_key(entry.quality, goal), goal_key(best.quality, goal)) < 0) best = entry
  return best
}

/** What a trial is held against: the baseline plan, its quality and the signatures already in the pool. */
export interface AdmissionBaseline {
  quality: PlanQuality
  placedVolume: number
  signatures: ReadonlySet<string>
}

/** The trial's quality when it may join the pool, else undefined. The cheap tests run first; quality is computed last. */
export function admit_trial(project: Project, trial: Plan, base: AdmissionBaseline): PlanQuality | undefined {
  const q0 = base.quality
  if (trial.placements.length < q0.placed) return undefined
  if (!verify_plan(project, trial)) return undefined
  if (trial.placements.length === q0.placed && placedVolume(project, trial.placements) < base.placedVolume - VOLUME_TOLERANCE) return undefined
  if (base.signatures.has(plan_signature(trial))) return undefined
  const q = plan_quality(project, trial)
  if (severe_issue_count(q) > severe_issue_count(q0)) return undefined
  if (project.floorFirst !== false && q.centerHeight !== null && q0.centerHeight !== null && q.centerHeight > q0.centerHeight + KEY_TOLERANCE) {
    return undefined
  }
  return q
}

/** The row ids with floor-only rows first (stable), shuffled by the search's generator. */
function shuffledRowOrder(project: Project, draw: () => number): string[] {
  const floor = project.cargo.filter((r) => r.floorOnly).map((r) => r.id)
  const rest = project.cargo.filter((r) => !r.floorOnly).map((r) => r.id)
  return shuffle_in_place([...floor, ...rest], draw)
}

/**
 * The placements of `plan` that stay when the units of `rows` are released, together with everything resting
 * on a released unit. Undefined when a pinned unit would have to be released.
 */
export function kept_after_release(project: Project, plan: Plan, rows: ReadonlySet<string>): Placement[] | undefined {
  const pinned = new Set((project.fixedPlacements ?? []).map((p) => p.unitId))
  const lookup = rowsById(project.cargo)
  const released = new Set(plan.placements.filter((p) => rows.has(p.cargoId) && !pinned.has(p.unitId)).map((p) => p.unitId))
  for (let changed = true; changed; ) {
    changed = false
    for (const p of plan.placements) {
      if (released.has(p.unitId)) continue
      const row = lookup.get(p.cargoId)
      if (!row) continue
      const others = plan.placements.filter((o) => o !== p && o.container === p.container)
      if (!supporters_of(p, row, others, lookup).some((s) => released.has(s.unitId))) continue
      if (pinned.has(p.unitId)) return undefined
      released.add(p.unitId)
      changed = true
    }
  }
  return plan.placements.filter((p) => !released.has(p.unitId))
}

function trialPlan(project: Project, k: number, best: Plan, draw: () => number): Plan | undefined {
  if (k < SORT_VARIANTS) return solve_variant(project, k)
  const order = shuffledRowOrder(project, draw)
  const variant = k % SORT_VARIANTS
  if (k % 2 === 0 && project.orderMode !== 'list') {
    const kept = kept_after_release(project, best, new Set(order.slice(0, PARTIAL_ROWS)))
    if (!kept) return undefined
    const repacked = solve_variant({ ...project, fixedPlacements: structuredClone(kept) }, variant, order)
    return { ...repacked, fingerprint: plan_fingerprint(project) }
  }
  return solve_variant(project, variant, order)
}

function goalTitle(goal: Goal, q: PlanQuality, q0: PlanQuality): string {
  if (goal === 1) return MORE_USABLE_FLOOR
  if (goal === 2) return SIMPLER_STRAIGHT_DELIVERY
  if (q.centerHeight !== q0.centerHeight) return LOWER_CENTER_OF_GRAVITY
  if (q.stackedMass !== q0.stackedMass) return LESS_MASS_ON_TOP
  return MORE_EVEN_MASS
}

/** At most one proposal per goal, in goal order; a trial is offered once, under the first goal that picks it. */
export function choose_candidates(pool: readonly OptimizationCandidate[], q0: PlanQuality): OptimizationCandidate[] {
  const chosen: OptimizationCandidate[] = []
  for (const goal of [0, 1, 2] as const) {
    const entry = bestBy(pool, goal)
    if (entry === pool[0] || chosen.some((c) => c.id === entry.id)) continue
    const q = entry.quality
    if (compare_keys(goal_key(q, goal), goal_key(q0, goal)) >= 0) continue
    if (goal === 1 && !(q.largestFloorRectangle > q0.largestFloorRectangle + KEY_TOLERANCE)) continue
    if (goal === 2 && !(q.loadingBlocked < q0.loadingBlocked)) continue
    chosen.push({ ...entry, title: goalTitle(goal, q, q0) })
  }
  return chosen
}

/** Proposals that improve on the current plan. Throws only when the baseline must be solved and that fails. */
export function optimize_plan(project: Project, current: Plan | undefined | null, options: OptimizeOptions = {}): OptimizationReply {
  const now = options.now ?? (() => performance.now())
  const started = now()
  const maxAttempts = clamp(options.maxAttempts, 18, 1, 40)
  const maxTimeMs = clamp(options.maxTimeMs, 12_000, 50, 60_000)

  const basePlan = current && verify_plan(project, current) ? structuredClone(current) : solve_plan(project)
  const q0 = plan_quality(project, basePlan)
  const pool: OptimizationCandidate[] = [{ id: 'current', title: CURRENT_LAYOUT, plan: basePlan, quality: q0 }]
  const signatures = new Set([plan_signature(basePlan)])
  const base = { quality: q0, placedVolume: placedVolume(project, basePlan.placements), signatures }
  const draw = seeded_random()

  let attempts = 0
  for (let k = 0; k < maxAttempts; k++) {
    if (k > 0 && now() - started >= maxTimeMs) break
    attempts++
    options.progress?.(k + 1)
    try {
      const trial = trialPlan(project, k, bestBy(pool, 0).plan, draw)
      if (!trial) continue
      const quality = admit_trial(project, trial, base)
      if (!quality) continue
      pool.push({ id: `trial-${k}`, title: '', plan: trial, quality })
      signatures.add(plan_signature(trial))
    } catch {
      // A failed attempt is silent and costs only itself.
    }
  }

  return {
    fingerprint: plan_fingerprint(project),
    candidates: choose_candidates(pool, q0),
    attempts,
    duration: now() - started,
    baseline: q0,
  }
}
