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

// The canonical text of a cargo row, kept per row object with the member values it was written from. A row
// whose members are all the same values again (same names in the same order, each value identical) has the
// same text; a row holding an object (a pallet, a centre of mass) is written afresh, since its contents could
// have changed in place. Rows carry notes of up to 20,000 characters, and a commit fingerprints its project
// many times over, so this is what keeps a long job's commit short.
interface RowText {
  keys: string[]
  values: unknown[]
  text: string
}
const rowTexts = new WeakMap<object, RowText>()

function flatValues(row: Record<string, unknown>, keys: readonly string[]): unknown[] | null {
  const values = keys.map((key) => row[key])
  return values.every((value) => value === null || typeof value !== 'object') ? values : null
}

function rowText(row: unknown): string | undefined {
  if (typeof row !== 'object' || row === null || Array.isArray(row)) return JSON.stringify(canonical_json(row)) as string | undefined
  const record = row as Record<string, unknown>
  const keys = Object.keys(record)
  const known = rowTexts.get(row)
  if (known !== undefined && known.keys.length === keys.length && keys.every((key, i) => key === known.keys[i] && record[key] === known.values[i])) return known.text
  const text = JSON.stringify(canonical_json(row))
  const values = flatValues(record, keys)
  if (values !== null) rowTexts.set(row, { keys, values, text })
  return text
}

// The rows' joined text per cargo array, and the whole fingerprints made with it; a project record made
// anew around the same rows (a rename) gets the very same text, so comparing it with a plan's stored
// fingerprint is a pointer comparison rather than megabytes of characters.
interface CargoText {
  rows: unknown[]
  texts: (string | undefined)[]
  text: string
  fingerprints: Map<string, string>
}
// Kept per cargo array, and per first row for another array of the same rows (a history entry's copy).
const cargoTexts = new WeakMap<object, CargoText>()

function cargoText(cargo: unknown[]): CargoText {
  const texts = cargo.map(rowText)
  const first = cargo[0]
  const byFirst = typeof first === 'object' && first !== null ? first : undefined
  for (const known of [cargoTexts.get(cargo), byFirst && cargoTexts.get(byFirst)]) {
    if (known !== undefined && known.rows.length === cargo.length && cargo.every((row, i) => row === known.rows[i] && texts[i] === known.texts[i])) {
      cargoTexts.set(cargo, known)
      return known
    }
  }
  // join writes one flat text; a chain of concatenations would be compared piece by piece.
  const made: CargoText = { rows: [...cargo], texts, text: `[${texts.map((t) => t ?? 'null').join(',')}]`, fingerprints: new Map() }
  cargoTexts.set(cargo, made)
  if (byFirst) cargoTexts.set(byFirst, made)
  return made
}

export function plan_fingerprint(project: Project): string {
  const [cargo, ...rest] = fingerprintInputs(project)
  if (!Array.isArray(cargo)) return JSON.stringify(canonical_json([cargo, ...rest]))
  // The same text as the canonical JSON of the whole input list: the cargo rows' part comes from their kept texts.
  const rows = cargoText(cargo)
  const others = JSON.stringify(canonical_json(rest))
  let text = rows.fingerprints.get(others)
  if (text === undefined) {
    text = ['[', rows.text, others === '[]' ? '' : `,${others.slice(1, -1)}`, ']'].join('')
    if (rows.fingerprints.size >= 4) rows.fingerprints.clear()
    rows.fingerprints.set(others, text)
  }
  return text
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
