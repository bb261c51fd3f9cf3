// The fleet search: the project's own fleet and single-type fleets of the chosen catalogue bodies, each
// tried at rising vehicle counts in turn, every trial packed by the real solver and checked by the
// independent plan check. The project is never changed: every trial works on a copy.

import { find_preset } from '../core/catalogue'
import { plan_fingerprint } from '../core/fingerprint'
import { PlannerError } from '../core/messages'
import type { Equipment, FleetOptions, Plan, Project } from '../core/model'
import { container_body, total_capacity, unit_mass, unit_volume } from '../core/records'
import { validate_project } from '../core/validate'
import { verify_plan } from '../core/verify'
import {
  check_fleet_options,
  fleet_dominates,
  fleet_rank,
  fleet_transport_cost,
  FleetSearchLimits,
  type FleetCandidate,
  type FleetSearchError,
  type FleetSearchResult,
  type Ranked,
} from './fleetOptions'
import * as T from './fleetTexts'
import { placedVolume, solve_plan } from './solvePlan'

export interface FleetSearchProgress {
  attempts: number
  total: number
}

export interface FleetSearchHooks {
  /** A monotonic millisecond clock. */
  now?: () => number
  maxAttempts?: number
  maxTimeMs?: number
  progress?: (progress: FleetSearchProgress) => void
  /** The packer of one trial; the real solver unless a test counts or times the runs. */
  solve?: (project: Project) => Plan
}

const EPSILON = 0.0000000001

function budgetOf(hooks: FleetSearchHooks): { maxAttempts: number; maxTimeMs: number } {
  const maxAttempts = hooks.maxAttempts ?? FleetSearchLimits.maxAttempts
  const maxTimeMs = hooks.maxTimeMs ?? FleetSearchLimits.maxTimeMs
  const attemptsOk = Number.isInteger(maxAttempts) && maxAttempts >= 1 && maxAttempts <= FleetSearchLimits.maxAttempts
  const timeOk = Number.isFinite(maxTimeMs) && maxTimeMs > 0 && maxTimeMs <= FleetSearchLimits.maxTimeMs
  if (!attemptsOk || !timeOk) throw new PlannerError(T.FLEET_INVALID_BUDGET)
  return { maxAttempts, maxTimeMs }
}

/** The JSON text that tells two trial fleets apart: what the solver sees of the bodies, the strategy and the cost. */
function trialKey(project: Project, cost: number | null): string {
  const bodies = []
  for (let i = 0; i < project.equipment.count; i++) {
    const b = container_body(project, i)
    bodies.push([b.length, b.width, b.height, b.doorWidth, b.doorHeight, b.payload, b.gap, b.floorPressureLimit ?? null, b.axles ?? null, b.containerBalance ?? null])
  }
  return JSON.stringify([...bodies, project.strategy, cost])
}

interface PresetRun {
  id: string
  body: Equipment
  next: number
  open: boolean
  kept: FleetCandidate | null
}

/** The equipment and containers of a fleet of `count` copies of the body. */
function fleetOf(body: Equipment, count: number): Pick<Project, 'equipment' | 'containers'> {
  return { equipment: { ...structuredClone(body), count }, containers: Array.from({ length: count }, () => ({ ...structuredClone(body), count: 1 })) }
}

/** The smallest count that could hold the cargo's volume and mass, and the pinned containers. */
function startCount(body: Equipment, volume: number, mass: number, pinned: number): number {
  const bodyVolume = (body.length * body.width * body.height) / 1_000_000
  return Math.max(pinned, 1, Math.ceil(volume / bodyVolume - EPSILON), Math.ceil(mass / (body.payload + 0.001) - EPSILON))
}

export function select_fleet(project: Project, input: FleetOptions, hooks: FleetSearchHooks = {}): FleetSearchResult {
  const messages = validate_project(project)
  if (messages.length > 0) throw new PlannerError(messages[0]!)
  if (project.cargo.length === 0) throw new PlannerError(T.FLEET_NO_CARGO)
  const options = check_fleet_options(project, input)
  const { maxAttempts, maxTimeMs } = budgetOf(hooks)
  const now = hooks.now ?? (() => performance.now())
  const solve = hooks.solve ?? solve_plan
  const started = now()

  const copy = structuredClone(project)
  let volume = 0
  let mass = 0
  for (const row of copy.cargo) {
    volume += unit_volume(row) * row.quantity
    mass += unit_mass(row) * row.quantity
  }
  const pinned = Math.max(1, ...(copy.fixedPlacements ?? []).map((p) => p.container + 1))
  let gap = 0
  for (let i = 0; i < copy.equipment.count; i++) gap = Math.max(gap, container_body(copy, i).gap)

  const errors: FleetSearchError[] = []
  const runs: PresetRun[] = options.presetIds.map((id) => {
    const body: Equipment = { ...structuredClone(find_preset(id)!.equipment), gap }
    const start = startCount(body, volume, mass, pinned)
    const open = start <= options.maxVehicles
    if (!open) {
      const reason = pinned > options.maxVehicles ? T.FLEET_PINNED_NEED_MORE : T.FLEET_CAPACITY_INSUFFICIENT
      errors.push({ presetId: id, count: options.maxVehicles, reason })
    }
    return { id, body, next: start, open, kept: null }
  })
  const total = 1 + runs.reduce((sum, r) => sum + (r.open ? options.maxVehicles - r.next + 1 : 0), 0)

  let attempts = 0
  const seen = new Map<string, FleetCandidate>()
  const evaluate = (trial: Project, id: string, presetId: string, current: boolean): FleetCandidate | null => {
    const transportCost = fleet_transport_cost(trial, options.rates)
    const key = trialKey(trial, transportCost)
    const earlier = seen.get(key)
    if (earlier) return earlier
    attempts++
    hooks.progress?.({ attempts, total })
    try {
      const plan = solve(trial)
      if (!verify_plan(trial, plan)) throw new PlannerError(T.FLEET_TRIAL_REJECTED)
      const capacity = total_capacity(trial)
      const candidate: FleetCandidate = {
        id,
        project: trial,
        plan,
        vehicleCount: trial.equipment.count,
        placed: plan.placements.length,
        unplaced: plan.unplaced.length,
        fill: capacity > 0 ? (placedVolume(trial, plan.placements) / capacity) * 100 : 0,
        transportCost,
        current,
        pareto: false,
      }
      seen.set(key, candidate)
      return candidate
    } catch (error) {
      const reason = error instanceof Error && error.message !== '' ? error.message : T.FLEET_TRIAL_FAILED
      errors.push({ presetId, count: trial.equipment.count, reason })
      return null
    }
  }

  const kept: FleetCandidate[] = []
  const current = evaluate(structuredClone(copy), 'current', 'current', true)
  if (current) kept.push(current)

  // What the next fleet of a type left open would rank as, were it to place everything: a search cut by its
  // budget names those that could still have beaten the best fleet found.
  const hoped = (run: PresetRun): Ranked => {
    const fleet = fleetOf(run.body, run.next)
    const capacity = total_capacity(fleet)
    return {
      id: `${run.id}-${run.next}`,
      unplaced: 0,
      vehicleCount: run.next,
      transportCost: fleet_transport_cost(fleet, options.rates),
      fill: capacity > 0 ? (volume / capacity) * 100 : 0,
      current: false,
    }
  }
  const byHope = (a: PresetRun, b: PresetRun) => fleet_rank(hoped(a), hoped(b), options.objective)
  const complete = (c: FleetCandidate) => c.unplaced === 0 && c.vehicleCount <= options.maxVehicles

  // Round robin over the open types in the user's order, each stepping up one vehicle a turn.
  let limited = false
  search: while (runs.some((r) => r.open)) {
    for (const run of runs) {
      if (!run.open) continue
      if (attempts >= maxAttempts || now() - started >= maxTimeMs) {
        limited = true
        break search
      }
      const count = run.next++
      const trial: Project = { ...structuredClone(copy), ...fleetOf(run.body, count) }
      const candidate = evaluate(trial, `${run.id}-${count}`, run.id, false)
      if (candidate && !candidate.current && (!run.kept || fleet_rank(candidate, run.kept, options.objective) < 0)) run.kept = candidate
      if ((candidate && candidate.unplaced === 0) || run.next > options.maxVehicles) run.open = false
    }
  }
  for (const run of runs) if (run.kept) kept.push(run.kept)

  const rank = (a: FleetCandidate, b: FleetCandidate) => fleet_rank(a, b, options.objective)
  const best = kept.filter(complete).sort(rank)[0]
  const untried = limited
    ? runs
        .filter((r) => r.open && (!best || fleet_rank(hoped(r), best, options.objective) < 0))
        .sort(byHope)
        .map((r) => ({ presetId: r.id, count: r.next }))
    : []

  const within = (c: FleetCandidate) => c.vehicleCount <= options.maxVehicles
  const ordered = [...kept.filter(within).sort(rank), ...kept.filter((c) => !within(c)).sort(rank)].slice(0, FleetSearchLimits.maxCandidates)
  const front = ordered.filter(within)
  const candidates = ordered.map((c) => ({
    ...c,
    pareto: within(c) && c.unplaced === 0 && !front.some((other) => other !== c && fleet_dominates(other, c)),
  }))

  return { fingerprint: plan_fingerprint(copy), candidates, attempts, duration: Math.max(0, now() - started), limited, untried, errors, options }
}
