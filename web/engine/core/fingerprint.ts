// The plan fingerprint: a canonical text of exactly the planning inputs a plan was computed from.
// Edits that do not affect planning (names, places, notes of the job, display units, document languages,
// fleet settings, securing cases, identifier bindings, catalogue references) leave it unchanged.

import type { Plan, Project } from './model'
import { plansFloorFirst } from './readings'

/** Arrays keep their order; objects lose undefined members and sort their keys by code unit. */
export function canonical_json(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(canonical_json)
  if (typeof value === 'object' && value !== null) {
    const source = value as Record<string, unknown>
    const result: Record<string, unknown> = {}
    for (const key of Object.keys(source).sort()) {
      if (source[key] === undefined) continue
      // defineProperty keeps a "__proto__" member as data instead of changing the prototype.
      Object.defineProperty(result, key, { value: canonical_json(source[key]), enumerable: true, writable: true, configurable: true })
    }
    return result
  }
  return value
}

function fingerprintInputs(project: Project): unknown[] {
  const inputs: unknown[] = [project.cargo, project.equipment, project.strategy]
  if (Array.isArray(project.fixedPlacements) && project.fixedPlacements.length > 0) inputs.push(project.fixedPlacements)
  const { containers, distribution, balanceCenter, floorFirst, orderMode } = project
  if (containers !== undefined || distribution !== undefined || balanceCenter === true || floorFirst !== undefined || orderMode !== undefined) {
    inputs.push({ containers, distribution, balanceCenter, floorFirst, orderMode })
  }
  const { clearances, loadingMode, handlingLift, stabilityAcceleration, planningNotes } = project
  if (clearances !== undefined || loadingMode !== undefined || handlingLift !== undefined || stabilityAcceleration !== undefined || planningNotes !== undefined) {
    inputs.push({ containers, distribution, balanceCenter, floorFirst, orderMode, clearances, loadingMode, handlingLift, stabilityAcceleration, planningNotes })
  }
  return inputs
}

export function plan_fingerprint(project: Project): string {
  return JSON.stringify(canonical_json(fingerprintInputs(project)))
}

/** Tolerant comparison: a stored text written with another member order still matches. */
export function fingerprint_matches(project: Project, stored: unknown): boolean {
  if (typeof stored !== 'string') return false
  const current = plan_fingerprint(project)
  if (stored === current) return true
  try {
    return JSON.stringify(canonical_json(JSON.parse(stored))) === current
  } catch {
    return false
  }
}

/** The project plans floor first but the plan was not computed so. */
export function floor_rule_stale(project: Project, plan: Plan | undefined): boolean {
  return plan !== undefined && plansFloorFirst(project) && plan.floorFirst !== true
}

/** Current: the exact fingerprint text of the project, and computed with its floor rule. */
export function plan_is_current(project: Project, plan: Plan | undefined): plan is Plan {
  return plan !== undefined && plan.fingerprint === plan_fingerprint(project) && !floor_rule_stale(project, plan)
}
