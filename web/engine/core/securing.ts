// The reference securing calculation: how many top-over lashing straps keep one placed box from sliding on a
// road journey. A case is bound to the physical facts of its container (a digest of them) and to the record's
// epoch; any later change of those facts makes the case stale until it is bound again.

import * as T from './analysisTexts'
import { plan_fingerprint } from './fingerprint'
import { oriented_mass_center, rowsById } from './geometry'
import { TOLERANCE } from './limits'
import { PlannerError } from './messages'
import type { CargoRow, Equipment, Placement, Plan, Project, Vec3 } from './model'
import { effectiveRotation } from './readings'
import { container_body, new_id } from './records'
import { IRU_2014_PROFILE, SECURING_LIMITS, SecuringCasesSchema, type SecuringCase } from './securingRecord'
import { compare_code_units, isCanonicalUuid } from './textRules'
import { validate_project } from './validate'
import { verify_plan } from './verify'

export type SecuringStatus = 'incomplete' | 'stale' | 'unsupported' | 'reference-calculated'
export type SecuringDirectionKey = (typeof IRU_2014_PROFILE.directions)[number]['key']

export interface SecuringDirection {
  key: SecuringDirectionKey
  coefficient: number
  safetyFactor: number
  tippingLeverCm: number | null
  cgHeightCm: number | null
  stable: boolean | null
  demandDaN: number | null
  rawStraps: number | null
  slidingStraps: number | null
}

export interface SecuringResult {
  caseId: string
  unitId: string
  container: number | null
  status: SecuringStatus
  /** Source texts. */
  reasons: string[]
  /** Source texts of the inputs still to enter or confirm. */
  missing: string[]
  massKg: number | null
  /** Centre of gravity measured from the unit's minimum corner. */
  localCenter: Vec3 | null
  creditedPretensionDaN: number | null
  perStrapFrictionDaN: number | null
  candidateCount: number | null
  referenceCount: number | null
  requiredAnchorCount: number | null
  directions: SecuringDirection[]
  sourceReference: string | null
  sourceUrl: string | null
}

export interface SecuringBinding {
  epoch: string
  physicalDigest: string
}

// ---- Physical facts: the members that make a case stale when they change, each in a fixed order. ----

const orNull = <V>(value: V | undefined): V | null => (value === undefined ? null : value)

function rowFacts(row: CargoRow) {
  const mc = row.massCenter
  return {
    id: row.id,
    length: row.length,
    width: row.width,
    height: row.height,
    quantity: row.quantity,
    weight: orNull(row.weight),
    shape: row.shape,
    upright: row.upright,
    rotation: effectiveRotation(row),
    cylinderKind: orNull(row.cylinderKind),
    massCenter: mc ? { x: mc.x, y: mc.y, z: mc.z } : null,
    bearingArea: orNull(row.bearingArea),
    pallet: row.pallet !== undefined,
  }
}

function bodyFacts(body: Equipment) {
  return {
    preset: body.preset,
    length: body.length,
    width: body.width,
    height: body.height,
    doorWidth: body.doorWidth,
    doorHeight: body.doorHeight,
    payload: body.payload,
    gap: body.gap,
    floorPressureLimit: orNull(body.floorPressureLimit),
  }
}

function placementFacts(p: Placement) {
  return {
    unitId: p.unitId,
    cargoId: p.cargoId,
    instance: p.instance,
    container: p.container,
    x: p.x,
    y: p.y,
    z: p.z,
    length: p.length,
    width: p.width,
    height: p.height,
    cylinderAxis: orNull(p.cylinderAxis),
    orientationCode: orNull(p.orientationCode),
  }
}

const compareText = compare_code_units
const byUnitId = (a: Placement, b: Placement) => compareText(a.unitId, b.unitId)

function bodiesOf(project: Project): Equipment[] {
  return Array.from({ length: project.equipment.count }, (_, i) => container_body(project, i))
}

/** Compact JSON of every physical fact of the project and its plan that a securing case depends on. */
export function physical_summary(project: Project, plan: Plan | null | undefined): string {
  const cargo = [...project.cargo].sort((a, b) => compareText(a.id, b.id))
  const unplaced = plan
    ? [...plan.unplaced].sort((a, b) => compareText(a.cargoId, b.cargoId) || a.instance - b.instance).map((u) => ({ cargoId: u.cargoId, instance: u.instance }))
    : null
  return JSON.stringify({
    id: project.id,
    count: project.equipment.count,
    equipment: bodiesOf(project).map(bodyFacts),
    cargo: cargo.map(rowFacts),
    placements: plan ? [...plan.placements].sort(byUnitId).map(placementFacts) : null,
    unplaced,
  })
}

function hexOf(bytes: ArrayBuffer): string {
  return Array.from(new Uint8Array(bytes), (b) => b.toString(16).padStart(2, '0')).join('')
}

/** Lowercase hex SHA-256 of the UTF-8 bytes of a text, through Web Crypto. */
export async function sha256Hex(text: string): Promise<string> {
  return hexOf(await globalThis.crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)))
}

/** The digest of one container's physical facts: its body and each placed unit with its row. */
export async function physical_digest(project: Project, plan: Plan, container: number): Promise<string> {
  const rows = rowsById(project.cargo)
  const units = plan.placements
    .filter((p) => p.container === container)
    .sort(byUnitId)
    .map((p) => {
      const row = rows.get(p.cargoId)
      return { placement: placementFacts(p), cargo: row ? rowFacts(row) : null }
    })
  const text = JSON.stringify({ version: 1, projectId: project.id, container, equipment: bodyFacts(container_body(project, container)), units })
  return sha256Hex(text)
}

/**
 * The next project with a new securing epoch when the physical facts changed between the two states, which
 * makes every binding stale; unchanged when there are no cases or nothing physical changed.
 */
export function refresh_securing_epoch(previousProject: Project, previousPlan: Plan | null | undefined, nextProject: Project, nextPlan: Plan | null | undefined): Project {
  const securing = nextProject.securing
  if (!securing || !Array.isArray(securing.cases) || securing.cases.length === 0) return nextProject
  if (physical_summary(previousProject, previousPlan) === physical_summary(nextProject, nextPlan)) return nextProject
  return { ...nextProject, securing: { ...securing, epoch: new_id() } }
}

/** The plan may be trusted: the project validates and the plan is exactly its current, verified plan. */
function planTrusted(project: Project, plan: Plan | null | undefined): plan is Plan {
  return !!plan && validate_project(project).length === 0 && plan.fingerprint === plan_fingerprint(project) && verify_plan(project, plan)
}

/** Binds a case about the unit to the physical facts of its container under the given epoch. */
export async function bind_case(project: Project, plan: Plan | null | undefined, unitId: string, epoch: string): Promise<SecuringBinding> {
  if (!isCanonicalUuid(epoch) || !planTrusted(project, plan)) throw new PlannerError(T.PLAN_NOT_CURRENT)
  const placement = plan.placements.find((p) => p.unitId === unitId)
  if (!placement) throw new PlannerError(T.SELECT_PLACED_UNIT)
  return { epoch, physicalDigest: await physical_digest(project, plan, placement.container) }
}

// ---- Evaluation of one case. ----

const blank = (text: string) => text.trim().length === 0

/** The inputs a case still lacks, in the order the panel lists them. */
function missingInputs(c: SecuringCase): string[] {
  const missing: string[] = []
  const r = c.restraint
  if (c.profile === null) missing.push(T.MISSING_PROFILE)
  if (blank(c.vehicleReference)) missing.push(T.MISSING_VEHICLE_REFERENCE)
  if (c.friction.value === null || blank(c.friction.source)) missing.push(T.MISSING_FRICTION)
  if (r.lcDaN === null || r.stfDaN === null || blank(r.labelReference)) missing.push(T.MISSING_LC_STF)
  if (r.measuredLeftDaN === null || r.measuredRightDaN === null || blank(r.measurementReference)) missing.push(T.MISSING_PRETENSION)
  if (r.angleDegrees === null) missing.push(T.MISSING_ANGLE)
  if (c.anchors.capacityDaN === null || c.anchors.count === null || blank(c.anchors.reference)) missing.push(T.MISSING_ANCHORS)
  if (c.minimum.straps === null || blank(c.minimum.reference)) missing.push(T.MISSING_MINIMUM)
  for (const [key, text] of Object.entries(T.CONFIRMATION_TEXTS)) {
    if (!c.confirmations[key as keyof SecuringCase['confirmations']]) missing.push(text)
  }
  return missing
}

function scopeReasons(p: Placement, row: CargoRow, container: readonly Placement[]): string[] {
  const reasons: string[] = []
  if (row.shape !== 'box' || row.pallet !== undefined || !row.upright || effectiveRotation(row) !== 'horizontal') reasons.push(T.SECURING_SCOPE_BOX)
  if (Math.abs(p.z) > TOLERANCE) reasons.push(T.SECURING_SCOPE_FLOOR)
  if (row.bearingArea !== undefined && row.bearingArea < p.length * p.width) reasons.push(T.SECURING_SCOPE_BEARING)
  const overlap = (a0: number, a1: number, b0: number, b1: number) => Math.min(a1, b1) - Math.max(a0, b0) > TOLERANCE
  const top = p.z + p.height
  const covered = container.some(
    (q) => q !== p && q.z >= top - TOLERANCE && overlap(p.x, p.x + p.length, q.x, q.x + q.length) && overlap(p.y, p.y + p.width, q.y, q.y + q.width),
  )
  if (covered) reasons.push(T.SECURING_SCOPE_ON_TOP)
  return reasons
}

/** Inputs every case has once nothing is missing. */
type CompleteCase = SecuringCase & {
  friction: { value: number }
  restraint: { lcDaN: number; stfDaN: number; measuredLeftDaN: number; measuredRightDaN: number; angleDegrees: number }
  anchors: { capacityDaN: number; count: number }
  minimum: { straps: number }
}

function inputReasons(c: CompleteCase): string[] {
  const { lcDaN: lc, stfDaN: stf, measuredLeftDaN: left, measuredRightDaN: right, angleDegrees: angle } = c.restraint
  const reasons: string[] = []
  // The relative allowances keep a value written exactly at 10 % or 50 % of LC inside the range.
  if (!(lc > 0) || stf < 0.1 * lc * 0.999999999 || stf > 0.5 * lc * 1.000000001) reasons.push(T.SECURING_LC_STF)
  if ([left, right].some((leg) => !(leg > 0) || leg > 0.5 * lc * 1.000000001)) reasons.push(T.SECURING_LEGS)
  if (angle < IRU_2014_PROFILE.minAngleDegrees || angle > IRU_2014_PROFILE.maxAngleDegrees) reasons.push(T.SECURING_ANGLE)
  if (!(c.friction.value > 0)) reasons.push(T.SECURING_ZERO_FRICTION)
  return reasons
}

function blankResult(c: SecuringCase): SecuringResult {
  const chosen = c.profile === IRU_2014_PROFILE.id
  return {
    caseId: c.id,
    unitId: c.unitId,
    container: null,
    status: 'incomplete',
    reasons: [],
    missing: [],
    massKg: null,
    localCenter: null,
    creditedPretensionDaN: null,
    perStrapFrictionDaN: null,
    candidateCount: null,
    referenceCount: null,
    requiredAnchorCount: null,
    directions: IRU_2014_PROFILE.directions.map((d) => ({
      key: d.key,
      coefficient: d.coefficient,
      safetyFactor: d.safetyFactor,
      tippingLeverCm: null,
      cgHeightCm: null,
      stable: null,
      demandDaN: null,
      rawStraps: null,
      slidingStraps: null,
    })),
    sourceReference: chosen ? IRU_2014_PROFILE.reference : null,
    sourceUrl: chosen ? IRU_2014_PROFILE.sourceUrl : null,
  }
}

function unsupported(result: SecuringResult, ...reasons: string[]): SecuringResult {
  result.status = 'unsupported'
  result.reasons.push(...reasons)
  return result
}

function evaluate(c: SecuringCase, p: Placement, row: CargoRow, container: readonly Placement[]): SecuringResult {
  const result = blankResult(c)
  result.container = p.container
  result.massKg = row.weight
  const mass = row.weight
  if (mass === null || !(mass > 0)) result.missing.push(T.MISSING_UNIT_MASS)
  const scope = scopeReasons(p, row, container)
  result.missing.push(...missingInputs(c))
  if (scope.length > 0) return unsupported(result, ...scope)
  if (result.missing.length > 0) return result

  const complete = c as CompleteCase
  const inputs = inputReasons(complete)
  if (inputs.length > 0) return unsupported(result, ...inputs)

  // Tipping: each direction's lever about the edge it would tip over against the height of the centre.
  const centre = oriented_mass_center(row, p)
  const local = { x: centre.x - p.x, y: centre.y - p.y, z: centre.z - p.z }
  result.localCenter = local
  const levers: Record<SecuringDirectionKey, number> = { forward: local.x, rearward: p.length - local.x, left: local.y, right: p.width - local.y }
  for (const d of result.directions) {
    d.tippingLeverCm = levers[d.key]
    d.cgHeightCm = centre.z
    d.stable = levers[d.key] * IRU_2014_PROFILE.verticalCoefficient > centre.z * d.coefficient
  }
  if (result.directions.some((d) => !d.stable)) return unsupported(result, T.SECURING_TIPPING)

  const { stfDaN, measuredLeftDaN, measuredRightDaN, angleDegrees, lcDaN } = complete.restraint
  const mu = complete.friction.value
  const pretension = Math.min(stfDaN, measuredLeftDaN, measuredRightDaN)
  const perStrap = 2 * mu * Math.sin((angleDegrees * Math.PI) / 180) * pretension
  result.creditedPretensionDaN = pretension
  result.perStrapFrictionDaN = perStrap
  if (!Number.isFinite(perStrap) || !(perStrap > 0)) return unsupported(result, T.SECURING_STRAP_LIMIT)

  for (const d of result.directions) {
    d.demandDaN = Math.max(0, (d.coefficient - mu * IRU_2014_PROFILE.verticalCoefficient) * (mass as number) * IRU_2014_PROFILE.gravity * d.safetyFactor) / 10
    d.rawStraps = d.demandDaN / perStrap
    d.slidingStraps = Math.ceil(d.rawStraps)
  }
  if (result.directions.some((d) => !Number.isFinite(d.rawStraps))) return unsupported(result, T.SECURING_STRAP_LIMIT)

  const n = Math.max(complete.minimum.straps, ...result.directions.map((d) => d.slidingStraps!))
  if (!Number.isSafeInteger(n) || n > SECURING_LIMITS.maxStraps) return unsupported(result, T.SECURING_STRAP_LIMIT)
  result.candidateCount = n
  result.requiredAnchorCount = 2 * n
  if (complete.anchors.capacityDaN < lcDaN || complete.anchors.count < 2 * n) return unsupported(result, T.SECURING_ANCHORS)
  result.status = 'reference-calculated'
  result.referenceCount = n
  return result
}

function stale(c: SecuringCase, reason: string, container: number | null = null): SecuringResult {
  const result = blankResult(c)
  result.status = 'stale'
  result.container = container
  result.reasons.push(reason)
  return result
}

/** One result per case, in case order; none without a sound securing record. */
export async function securing_results(project: Project, plan: Plan | null | undefined): Promise<SecuringResult[]> {
  const parsed = SecuringCasesSchema.safeParse(project.securing)
  if (!parsed.success) return []
  const record = parsed.data
  if (!planTrusted(project, plan)) return record.cases.map((c) => stale(c, T.PLAN_NOT_CURRENT))

  const rows = rowsById(project.cargo)
  const byUnit = new Map(plan.placements.map((p) => [p.unitId, p]))
  const digests = new Map<number, Promise<string>>()
  const digestOf = (container: number) => {
    let digest = digests.get(container)
    if (!digest) digests.set(container, (digest = physical_digest(project, plan, container)))
    return digest
  }
  const results: SecuringResult[] = []
  for (const c of record.cases) {
    const p = byUnit.get(c.unitId)
    if (!p) {
      results.push(stale(c, T.SECURING_UNIT_NOT_PLACED))
    } else if (!c.binding || c.binding.epoch !== record.epoch) {
      results.push(stale(c, T.SECURING_BIND_AGAIN, p.container))
    } else if ((await digestOf(p.container)) !== c.binding.physicalDigest) {
      results.push(stale(c, T.SECURING_PHYSICS_CHANGED, p.container))
    } else {
      const container = plan.placements.filter((q) => q.container === p.container)
      results.push(evaluate(c, p, rows.get(p.cargoId)!, container))
    }
  }
  return results
}
