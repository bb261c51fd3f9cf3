// Axle loads of one loaded body from its current plan: the body is a beam on two supports (front and rear
// axle groups, or kingpin and axle group of a semitrailer) carrying its empty mass and every placed unit at
// its centre of gravity; a semitrailer may pass its kingpin load on to the tractor. The figures are an
// estimate, and the report always says so in its warnings.

import * as T from './analysisTexts'
import { AxleModelSchema, axle_model_messages, type AxleKind, type AxleModel, type TractorModel } from './axleModel'
import { plan_fingerprint } from './fingerprint'
import { oriented_mass_center, rowsById } from './geometry'
import { TOLERANCE } from './limits'
import type { Plan, Project } from './model'
import { container_body } from './records'
import { validate_project } from './validate'
import { verify_plan } from './verify'

export type AxleReportStatus = 'not-configured' | 'invalid' | 'incomplete' | 'calculated'
export type AxleRowStatus = 'unknown' | 'uplift' | 'over' | 'near' | 'ok'
export type AxleRowKey = 'front' | 'rear' | 'body-gross' | 'tractor-front' | 'tractor-rear' | 'tractor-gross' | 'combination-gross'

export interface AxleRow {
  key: AxleRowKey
  /** Source text. */
  label: string
  loadKg: number | null
  limitKg: number | null
  /** Limit − load when both are known. */
  reserveKg: number | null
  status: AxleRowStatus
}

export interface AxleReport {
  container: number
  kind: AxleKind | null
  status: AxleReportStatus
  /** Source text, null once calculated. */
  reason: string | null
  cargoMass: number | null
  grossMass: number | null
  rows: AxleRow[]
  /** Source texts. */
  warnings: string[]
}

const BODY_LABELS: Record<AxleKind, Record<'front' | 'rear' | 'body-gross', string>> = {
  semitrailer: { front: T.KINGPIN_LOAD, rear: T.SEMITRAILER_AXLE_GROUP, 'body-gross': T.TRAILER_GROSS_MASS },
  rigid: { front: T.FRONT_AXLE_GROUP, rear: T.REAR_AXLE_GROUP, 'body-gross': T.VEHICLE_GROSS_MASS },
  trailer: { front: T.FRONT_AXLE_GROUP, rear: T.REAR_AXLE_GROUP, 'body-gross': T.TRAILER_GROSS_MASS },
}

const BASE_WARNINGS = [T.AXLE_ESTIMATE_WARNING, T.AXLE_GROUP_WARNING, T.AXLE_DYNAMICS_WARNING]

/** A load below −0.001 lifts off; within 0.001 above the limit still counts as at the limit ("near"). */
export function axle_row_status(load: number | null, limit: number | null): AxleRowStatus {
  if (load === null) return 'unknown'
  if (load < -TOLERANCE) return 'uplift'
  if (limit === null) return 'unknown'
  if (load > limit + TOLERANCE) return 'over'
  if (load >= 0.95 * limit) return 'near'
  return 'ok'
}

function axleRow(key: AxleRowKey, label: string, loadKg: number | null, limitKg: number | null): AxleRow {
  const reserveKg = loadKg !== null && limitKg !== null ? limitKg - loadKg : null
  return { key, label, loadKg, limitKg, reserveKg, status: axle_row_status(loadKg, limitKg) }
}

function bodyRows(model: AxleModel, front: number | null, rear: number | null, gross: number | null): AxleRow[] {
  const labels = BODY_LABELS[model.kind]
  return [
    axleRow('front', labels.front, front, model.frontLimit),
    axleRow('rear', labels.rear, rear, model.rearLimit),
    axleRow('body-gross', labels['body-gross'], gross, model.grossLimit),
  ]
}

function tractorRows(tractor: TractorModel, kingpinLoad: number, bodyGross: number): { rows: AxleRow[]; complete: boolean } {
  const { wheelbase, kingpinFromFrontAxle, frontUnladen, rearUnladen } = tractor
  const complete = wheelbase !== null && kingpinFromFrontAxle !== null && frontUnladen !== null && rearUnladen !== null
  let loads: (number | null)[] = [null, null, null, null]
  if (complete) {
    // The kingpin load divides between the tractor's axles by the lever rule.
    const k = kingpinFromFrontAxle / wheelbase
    loads = [
      frontUnladen + kingpinLoad * (1 - k),
      rearUnladen + kingpinLoad * k,
      frontUnladen + rearUnladen + kingpinLoad,
      frontUnladen + rearUnladen + bodyGross,
    ]
  }
  const rows = [
    axleRow('tractor-front', T.TRACTOR_FRONT_AXLE, loads[0]!, tractor.frontLimit),
    axleRow('tractor-rear', T.TRACTOR_DRIVE_AXLE, loads[1]!, tractor.rearLimit),
    axleRow('tractor-gross', T.TRACTOR_GROSS_MASS, loads[2]!, tractor.grossLimit),
    axleRow('combination-gross', T.COMBINATION_GROSS_MASS, loads[3]!, tractor.combinationLimit),
  ]
  return { rows, complete }
}

function warningsFor(rows: readonly AxleRow[], plan: Plan): string[] {
  const warnings = [...BASE_WARNINGS]
  if (rows.some((r) => r.status === 'uplift')) warnings.push(T.AXLE_UPLIFT_WARNING)
  if (rows.some((r) => r.status === 'over')) warnings.push(T.AXLE_OVER_WARNING)
  if (rows.some((r) => r.limitKg === null)) warnings.push(T.AXLE_LIMITS_MISSING_WARNING)
  if (plan.unplaced.length > 0) warnings.push(T.AXLE_UNPLACED_WARNING)
  return warnings
}

/** The axle report of one container of the project from its plan. */
export function axle_loads(project: Project, plan: Plan | null | undefined, container: number = 0): AxleReport {
  const report: AxleReport = {
    container,
    kind: null,
    status: 'not-configured',
    reason: T.AXLE_NOT_CONFIGURED,
    cargoMass: null,
    grossMass: null,
    rows: [],
    warnings: [...BASE_WARNINGS],
  }
  const count = project.equipment?.count
  if (!Number.isInteger(container) || !Number.isInteger(count) || container < 0 || container >= count) {
    return { ...report, status: 'invalid', reason: T.AXLE_UNKNOWN_VEHICLE }
  }
  const axles = container_body(project, container).axles
  if (axles === undefined) return report
  const parsed = AxleModelSchema.safeParse(axles)
  if (!parsed.success) return { ...report, status: 'invalid', reason: axle_model_messages(axles)[0] ?? null }

  const model = parsed.data
  const fallback = { ...report, kind: model.kind, rows: bodyRows(model, null, null, null) }
  if (validate_project(project).length > 0) return { ...fallback, status: 'invalid', reason: T.AXLE_INVALID_INPUT }
  if (!plan || plan.fingerprint !== plan_fingerprint(project) || !verify_plan(project, plan)) {
    return { ...fallback, status: 'incomplete', reason: T.PLAN_NOT_CURRENT }
  }

  const rows = rowsById(project.cargo)
  const placed = plan.placements.filter((p) => p.container === container)
  const { tareWeight, tareCenterX, frontSupportX, rearSupportX } = model
  const weightsKnown = placed.every((p) => rows.get(p.cargoId)!.weight !== null)
  if (!weightsKnown || tareWeight === null || tareCenterX === null || frontSupportX === null || rearSupportX === null) {
    return { ...fallback, status: 'incomplete', reason: T.AXLE_INPUTS_MISSING }
  }

  // Moments about the front support; the rear reaction balances them, the front takes the rest.
  let cargoMass = 0
  let moment = tareWeight * (tareCenterX - frontSupportX)
  for (const p of placed) {
    const row = rows.get(p.cargoId)!
    const weight = row.weight as number
    cargoMass += weight
    moment += weight * (oriented_mass_center(row, p).x - frontSupportX)
  }
  const gross = tareWeight + cargoMass
  const rear = moment / (rearSupportX - frontSupportX)
  const front = gross - rear
  const result: AxleReport = {
    ...fallback,
    status: 'calculated',
    reason: null,
    cargoMass,
    grossMass: gross,
    rows: bodyRows(model, front, rear, gross),
  }
  if (model.tractor) {
    const tractor = tractorRows(model.tractor, front, gross)
    result.rows.push(...tractor.rows)
    if (!tractor.complete) {
      result.status = 'incomplete'
      result.reason = T.TRACTOR_INPUTS_MISSING
    }
  }
  result.warnings = warningsFor(result.rows, plan)
  return result
}
