// The cargo balance of one container from its current plan: where the placed cargo's centre of gravity lies,
// how far it is off the middle, how high it sits and how the mass divides between the front and rear halves,
// measured against the body's reference profile. A planning reference only, never a lifting approval.

import * as T from './analysisTexts'
import { CTU_2014_PROFILE, balance_profile_messages, type BalanceLimits, type BalanceProfileKind, type ContainerBalanceProfile } from './balanceProfile'
import { plan_fingerprint } from './fingerprint'
import { oriented_mass_center, rowsById } from './geometry'
import { TOLERANCE } from './limits'
import type { Plan, Project, Vec3 } from './model'
import { container_body, unit_mass } from './records'
import { validate_project } from './validate'
import { verify_plan } from './verify'

export type BalanceReportStatus = 'invalid' | 'stale' | 'empty' | 'incomplete' | 'calculated'
export type BalanceRowKey = 'longitudinal' | 'transverse' | 'vertical' | 'half-mass'
export type BalanceRowStatus = 'within' | 'over' | 'unknown' | 'not-set'

export interface BalanceRow {
  key: BalanceRowKey
  value: number | null
  limit: number | null
  status: BalanceRowStatus
}

export interface BalanceHalf {
  minKg: number
  maxKg: number
  minPercent: number | null
  maxPercent: number | null
}

export interface BalanceReport {
  container: number
  status: BalanceReportStatus
  /** Source text or null. */
  reason: string | null
  /** The body has a profile. */
  configured: boolean
  profile: BalanceProfileKind | null
  reference: string | null
  sourceUrl: string | null
  /** Units placed in the container. */
  placed: number
  /** Units of the whole plan without a place. */
  unplaced: number
  /** Placed units of unknown weight. */
  unknownMass: number
  knownMass: number
  cargoMass: number | null
  cargoCenter: Vec3 | null
  /** Percent of length, width and height. */
  normalizedCenter: Vec3 | null
  /** Percentage points from the middle. */
  offsets: { longitudinal: number; transverse: number } | null
  grossMass: number | null
  grossCenter: Vec3 | null
  halves: { front: BalanceHalf; rear: BalanceHalf; crossingMass: number }
  rows: BalanceRow[]
  /** A placed row has no `massCenter`, so its centre of gravity is taken at its middle. */
  uniformDensityAssumed: boolean
}

const ROW_KEYS: readonly BalanceRowKey[] = ['longitudinal', 'transverse', 'vertical', 'half-mass']
const LIMIT_OF: Record<BalanceRowKey, keyof BalanceLimits> = {
  longitudinal: 'longitudinalOffsetPercent',
  transverse: 'transverseOffsetPercent',
  vertical: 'verticalCenterPercent',
  'half-mass': 'halfMassPercent',
}
/** Percent limits are compared with this allowance so that a value equal to its limit stays within it. */
const LIMIT_EPSILON = 0.000000001

const emptyHalf = (): BalanceHalf => ({ minKg: 0, maxKg: 0, minPercent: null, maxPercent: null })

function startingReport(plan: Plan | null | undefined, container: number): BalanceReport {
  return {
    container,
    status: 'invalid',
    reason: null,
    configured: false,
    profile: null,
    reference: null,
    sourceUrl: null,
    placed: 0,
    unplaced: plan?.unplaced.length ?? 0,
    unknownMass: 0,
    knownMass: 0,
    cargoMass: null,
    cargoCenter: null,
    normalizedCenter: null,
    offsets: null,
    grossMass: null,
    grossCenter: null,
    halves: { front: emptyHalf(), rear: emptyHalf(), crossingMass: 0 },
    rows: ROW_KEYS.map((key) => ({ key, value: null, limit: null, status: 'not-set' })),
    uniformDensityAssumed: false,
  }
}

interface ResolvedProfile {
  reference: string
  sourceUrl: string | null
  limits: BalanceLimits
}

function resolveProfile(profile: ContainerBalanceProfile): ResolvedProfile {
  if (profile.profile === 'ctu-2014') return { reference: CTU_2014_PROFILE.reference, sourceUrl: CTU_2014_PROFILE.sourceUrl, limits: CTU_2014_PROFILE.limits }
  return { reference: profile.reference.trim(), sourceUrl: null, limits: profile.limits }
}

function rowStatus(key: BalanceRowKey, value: number | null, limit: number | null, center: boolean, referenced: boolean, report: BalanceReport): BalanceRowStatus {
  if (limit === null) return 'not-set'
  if (!center || !referenced) return 'unknown'
  if (key === 'half-mass') {
    // With units across the middle the shares are only known as ranges: judge the range.
    const { front, rear } = report.halves
    const smallest = Math.max(front.minPercent!, rear.minPercent!)
    const largest = Math.max(front.maxPercent!, rear.maxPercent!)
    if (smallest > limit + LIMIT_EPSILON) return 'over'
    return largest <= limit + LIMIT_EPSILON ? 'within' : 'unknown'
  }
  if (value === null) return 'unknown'
  return value > limit + LIMIT_EPSILON ? 'over' : 'within'
}

/** The balance report of one container of the project from its plan. */
export function container_balance(project: Project, plan: Plan | null | undefined, container: number = 0): BalanceReport {
  const report = startingReport(plan, container)
  const count = project.equipment?.count
  if (!Number.isInteger(container) || !Number.isInteger(count) || container < 0 || container >= count) {
    return { ...report, reason: T.BALANCE_UNKNOWN_CONTAINER }
  }
  const body = container_body(project, container)
  const profile = body.containerBalance
  if (profile !== undefined) {
    const problem = balance_profile_messages(profile, body)[0]
    if (problem !== undefined) return { ...report, configured: true, reason: problem }
  }

  const resolved = profile ? resolveProfile(profile) : null
  report.configured = profile !== undefined
  report.profile = profile?.profile ?? null
  report.reference = resolved?.reference ?? null
  report.sourceUrl = resolved?.sourceUrl ?? null
  const limitOf = (key: BalanceRowKey) => resolved?.limits[LIMIT_OF[key]] ?? null
  report.rows = ROW_KEYS.map((key) => ({ key, value: null, limit: limitOf(key), status: limitOf(key) === null ? 'not-set' : 'unknown' }))

  if (validate_project(project).length > 0) return { ...report, reason: T.BALANCE_INVALID_INPUT }
  if (!plan || plan.fingerprint !== plan_fingerprint(project)) return { ...report, status: 'stale', reason: T.PLAN_NOT_CURRENT }
  if (!verify_plan(project, plan)) return { ...report, reason: T.BALANCE_LAYOUT_INVALID }
  const placements = plan.placements.filter((p) => p.container === container)
  if (placements.length === 0) return { ...report, status: 'empty', reason: T.BALANCE_NO_CARGO }

  const rows = rowsById(project.cargo)
  const middle = body.length / 2
  const moment = { x: 0, y: 0, z: 0 }
  let front = 0
  let rear = 0
  let crossingMass = 0
  let crossingUnits = 0
  report.placed = placements.length
  for (const p of placements) {
    const row = rows.get(p.cargoId)!
    const w = unit_mass(row)
    report.knownMass += w
    if (row.weight === null) {
      report.unknownMass += 1
    } else {
      const c = oriented_mass_center(row, p)
      moment.x += w * c.x
      moment.y += w * c.y
      moment.z += w * c.z
    }
    if (!row.massCenter) report.uniformDensityAssumed = true
    if (p.x + p.length <= middle + TOLERANCE) front += w
    else if (p.x >= middle - TOLERANCE) rear += w
    else {
      crossingMass += w
      crossingUnits += 1
    }
  }

  const known = report.knownMass
  const massKnown = report.unknownMass === 0
  report.cargoMass = massKnown ? known : null
  const center = massKnown && known > 0 ? { x: moment.x / known, y: moment.y / known, z: moment.z / known } : null
  report.cargoCenter = center
  if (center) {
    report.normalizedCenter = { x: (100 * center.x) / body.length, y: (100 * center.y) / body.width, z: (100 * center.z) / body.height }
    report.offsets = { longitudinal: report.normalizedCenter.x - 50, transverse: report.normalizedCenter.y - 50 }
  }
  const half = (own: number): BalanceHalf => ({
    minKg: own,
    maxKg: own + crossingMass,
    minPercent: center ? (100 * own) / known : null,
    maxPercent: center ? (100 * (own + crossingMass)) / known : null,
  })
  report.halves = { front: half(front), rear: half(rear), crossingMass }

  const tare = profile?.tareWeight ?? null
  if (report.cargoMass !== null && tare !== null) {
    const gross = report.cargoMass + tare
    report.grossMass = gross
    const tc = profile!.tareCenter
    const centreKnown = tc.x !== null && tc.y !== null && tc.z !== null
    if ((tare === 0 || centreKnown) && gross > 0) {
      report.grossCenter = {
        x: (moment.x + tare * (tc.x ?? 0)) / gross,
        y: (moment.y + tare * (tc.y ?? 0)) / gross,
        z: (moment.z + tare * (tc.z ?? 0)) / gross,
      }
    }
  }

  const offsets = report.offsets
  const values: Record<BalanceRowKey, number | null> = {
    longitudinal: offsets ? Math.abs(offsets.longitudinal) : null,
    transverse: offsets ? Math.abs(offsets.transverse) : null,
    vertical: report.normalizedCenter?.z ?? null,
    'half-mass': crossingUnits === 0 && center ? Math.max(report.halves.front.maxPercent!, report.halves.rear.maxPercent!) : null,
  }
  const referenced = resolved !== null && resolved.reference !== ''
  report.rows = ROW_KEYS.map((key) => {
    const limit = limitOf(key)
    return { key, value: values[key], limit, status: rowStatus(key, values[key], limit, center !== null, referenced, report) }
  })

  const unplaced = plan.unplaced.length > 0
  report.status = !massKnown || !center || unplaced ? 'incomplete' : 'calculated'
  if (!massKnown) report.reason = T.BALANCE_MASS_UNKNOWN
  else if (!center) report.reason = T.BALANCE_ZERO_MASS
  else report.reason = unplaced ? T.BALANCE_PLACED_ONLY : null
  return report
}
