// The manual editor's operations: each takes a project and a plan and answers with a preview that is
// either a new, fully checked plan or a message. Nothing here changes the plan it is given; the panel
// commits a valid result itself.

import { msg } from '../i18n/messages'
import { plan_fingerprint } from './fingerprint'
import { collides, is_supported, orientations_of, rowsById } from './geometry'
import { PLANNING_LIMITS } from './limits'
import { NOT_PLACED_MANUALLY } from './manualBuild'
import { fill, PlannerError, SPACE_NOT_FOUND, REMOVE_PIN_FIRST } from './messages'
import type { Placement, Plan, Project } from './model'
import { move_placement } from './move'
import { clearancesOf, cylinderAxisOf, DEFAULT_ORIENTATION_CODE } from './readings'
import { container_body, unit_mass } from './records'
import { ContainerLayout } from './layout'
import { build_loading_sequence } from './sequence'
import { validate_project } from './validate'
import { verify_plan, within_bounds } from './verify'

export const ARRANGEMENT_FAILED = msg('Расстановка не прошла проверку. Пересчитайте план загрузки.')
export const PLAN_OUT_OF_DATE = msg('План устарел. Пересчитайте его или начните новую ручную загрузку.')
export const EDITOR_UNIT_LIMIT = msg('Проект поддерживает не более {p0} единиц.')
export const ALL_UNITS_PLACED = msg('Все места этого груза уже размещены')
export const CARGO_NOT_FOUND = msg('Груз не найден')
export const CONTAINER_NOT_FOUND = msg('Контейнер не найден')
export const PAYLOAD_EXCEEDED = msg('Превышена грузоподъёмность транспорта')
export const REMOVAL_LEAVES_UNSUPPORTED = msg('Удаление этого блока оставит другой груз без опоры. Сначала уберите верхний груз.')
export const REMOVE_FAILED = msg('Не удалось убрать груз')
export const INVALID_POSITION = msg('Недопустимое положение')

/** The answer of every editor operation. `valid` holds only together with a `result`. */
export interface EditPreview {
  placement: Placement | null
  result: Plan | null
  error: string | null
  valid: boolean
  changed: boolean
}

/** The members of a draft that override a placement. */
export type DraftPatch = Partial<Pick<Placement, 'x' | 'y' | 'z' | 'length' | 'width' | 'height' | 'cylinderAxis' | 'orientationCode'>>

const TOLERANCE = 0.001
const GEOMETRY = ['x', 'y', 'z', 'length', 'width', 'height'] as const

/** The nearest multiple of the step (halves upward), without negative zero, to 6 decimals. */
export function snap_to_grid(value: number, step: number): number {
  if (!Number.isFinite(value)) return value
  const s = Number.isFinite(step) && step > 0 ? step : 1
  const snapped = Math.round(value / s) * s
  const rounded = Math.round(snapped * 1e6) / 1e6
  return rounded === 0 ? 0 : rounded
}

function refused(error: string, placement: Placement | null, changed: boolean): EditPreview {
  return { placement, result: null, error, valid: false, changed }
}

function messageOf(error: unknown, fallback: string): string {
  return error instanceof PlannerError && error.message !== '' ? error.message : fallback
}

/** Whether a draft differs from the placement it was made from. */
export function draft_changed(draft: Placement, original: Placement): boolean {
  for (const k of GEOMETRY) {
    if (!Number.isFinite(draft[k]) || Math.abs(draft[k] - original[k]) > TOLERANCE) return true
  }
  return (
    cylinderAxisOf(draft) !== cylinderAxisOf(original) ||
    (draft.orientationCode ?? DEFAULT_ORIENTATION_CODE) !== (original.orientationCode ?? DEFAULT_ORIENTATION_CODE)
  )
}

/** Why the plan cannot be edited by hand, or null when it can. */
export function manual_plan_error(project: Project, plan: Plan): string | null {
  const messages = validate_project(project)
  if (messages.length > 0) return messages.join('\n')
  if (plan.fingerprint !== plan_fingerprint(project)) return PLAN_OUT_OF_DATE
  return verify_plan(project, plan) ? null : ARRANGEMENT_FAILED
}

/** The row's lowest unplaced instance in its first orientation at the wall clearance, with the patch laid over. */
export function next_manual_placement(project: Project, plan: Plan, rowId: string, container: number, patch: DraftPatch = {}): Placement | null {
  const row = project.cargo.find((r) => r.id === rowId)
  if (!row) return null
  let instance = Infinity
  for (const u of plan.unplaced) if (u.cargoId === rowId && u.instance < instance) instance = u.instance
  if (!Number.isFinite(instance)) return null
  const first = orientations_of(row)[0]!
  const wall = clearancesOf(project).wall
  const placement: Placement = {
    unitId: `${rowId}:${instance}`,
    cargoId: rowId,
    instance,
    container,
    x: wall,
    y: wall,
    z: 0,
    length: first.length,
    width: first.width,
    height: first.height,
    step: plan.placements.filter((p) => p.container === container).length + 1,
  }
  if (first.cylinderAxis !== undefined) placement.cylinderAxis = first.cylinderAxis
  if (first.orientationCode !== undefined) placement.orientationCode = first.orientationCode
  return { ...placement, ...patch }
}

/** Previews checked in full at most, once the cheap tests let a spot through; each one verifies the whole plan. */
const FREE_SPOT_CHECKS = 24

/**
 * The first spot where the row's next unit can stand in the container, in its first orientation: on the
 * floor before on top of other cargo, nearest the closed end, then nearest the side wall, as a loader fills a
 * body. Spots touch the walls or the units already placed; each passes the bounds, overlap and support tests
 * before the editor's own preview confirms it. When the preview confirms none (the payload is spent, the plan
 * is refused, a rule of the row holds it off every spot), the first spot clear of the cargo, so that the
 * draft never starts inside a placed unit. Null when no spot is clear.
 */
export function free_manual_position(project: Project, plan: Plan, rowId: string, container: number): Pick<Placement, 'x' | 'y' | 'z'> | null {
  const draft = next_manual_placement(project, plan, rowId, container)
  if (!draft) return null
  const refused = addRefusal(project, plan, rowId, container, draft) !== null
  if (refused && (!Number.isInteger(container) || container < 0 || container >= project.equipment.count)) return null
  const rows = rowsById(project.cargo)
  const row = rows.get(rowId)!
  const body = container_body(project, container)
  const wall = clearancesOf(project).wall
  const gap = Number.isFinite(body.gap) ? Math.max(0, body.gap) : 0
  const others = plan.placements.filter((p) => p.container === container)

  const seen = new Set<string>()
  const spots: Pick<Placement, 'x' | 'y' | 'z'>[] = []
  const add = (x: number, y: number, z: number) => {
    const key = `${x}:${y}:${z}`
    if (seen.has(key)) return
    seen.add(key)
    spots.push({ x, y, z })
  }
  add(wall, wall, 0)
  for (const p of others) {
    const beyond = p.x + p.length + gap
    const beside = p.y + p.width + gap
    add(beyond, p.y, p.z)
    add(p.x, beside, p.z)
    add(beyond, wall, p.z)
    add(wall, beside, p.z)
    add(p.x, p.y, p.z + p.height)
  }
  spots.sort((a, b) => a.z - b.z || a.x - b.x || a.y - b.y)

  let checks = refused ? FREE_SPOT_CHECKS : 0
  let clear: Pick<Placement, 'x' | 'y' | 'z'> | null = null
  for (const spot of spots) {
    const candidate: Placement = { ...draft, ...spot }
    if (!within_bounds(candidate, body, project)) continue
    if (others.some((p) => collides(candidate, row, p, rows.get(p.cargoId) ?? row, 0))) continue
    if (!is_supported(candidate, row, others, rows)) continue
    clear ??= spot
    if (checks >= FREE_SPOT_CHECKS) break
    if (placeDraft(project, plan, candidate).valid) return spot
    checks += 1
  }
  return clear
}

function moveValues(draft: Placement) {
  const values: Parameters<typeof move_placement>[3] = {
    x: draft.x,
    y: draft.y,
    z: draft.z,
    length: draft.length,
    width: draft.width,
    height: draft.height,
  }
  if (draft.cylinderAxis !== undefined) values.cylinderAxis = draft.cylinderAxis
  if (draft.orientationCode !== undefined) values.orientationCode = draft.orientationCode
  return values
}

// The plans preview_move made and accepted, each with the project and the unit it moved. Plans and projects
// are never changed once made. The steps a move rebuilds follow from the units' places alone, so moving that
// unit of such a plan again to the very place it holds gives the same plan, accepted again: the editor asks
// exactly that when the plan it committed comes back with the draft cleared, and the whole container is not
// checked and sequenced a second time.
const moves = new WeakMap<Plan, { project: Project; unitId: string }>()

/** The draft sets nothing but the values the placement already holds. */
function stays(draft: Placement, original: Placement): boolean {
  return (
    GEOMETRY.every((k) => draft[k] === original[k]) &&
    draft.cylinderAxis === original.cylinderAxis &&
    draft.orientationCode === original.orientationCode
  )
}

/** The checked result of moving one placed unit to the draft made of it and the patch. */
export function preview_move(project: Project, plan: Plan, unitId: string, patch: DraftPatch): EditPreview {
  const original = plan.placements.find((p) => p.unitId === unitId)
  if (!original) return refused(SPACE_NOT_FOUND, null, false)
  const draft: Placement = { ...original, ...patch }
  const changed = draft_changed(draft, original)
  if (plan.placements.length + plan.unplaced.length > PLANNING_LIMITS.maxProjectUnits) {
    return refused(fill(EDITOR_UNIT_LIMIT, PLANNING_LIMITS.maxProjectUnits), draft, changed)
  }
  const made = moves.get(plan)
  if (made !== undefined && made.project === project && made.unitId === unitId && stays(draft, original)) {
    return { placement: original, result: plan, error: null, valid: true, changed: false }
  }
  let result: Plan
  try {
    result = move_placement(project, plan, unitId, moveValues(draft))
  } catch (error) {
    return refused(messageOf(error, INVALID_POSITION), draft, changed)
  }
  if (!verify_plan(project, result)) return refused(ARRANGEMENT_FAILED, draft, changed)
  moves.set(result, { project, unitId })
  const moved = result.placements.find((p) => p.unitId === unitId) ?? draft
  return { placement: moved, result, error: null, valid: true, changed }
}

/** The checked result of placing the row's next unit in the container at the patched position. */
export function manual_add_unit(project: Project, plan: Plan, rowId: string, container: number, patch: DraftPatch = {}): EditPreview {
  const draft = next_manual_placement(project, plan, rowId, container, patch)
  const changed = draft !== null
  const refusal = addRefusal(project, plan, rowId, container, draft)
  if (refusal !== null) return refused(refusal, draft, changed)
  return placeDraft(project, plan, draft!)
}

/** Why no position at all takes the draft: the plan, the row, the container or the payload; null when one may. */
function addRefusal(project: Project, plan: Plan, rowId: string, container: number, draft: Placement | null): string | null {
  const planError = manual_plan_error(project, plan)
  if (planError !== null) return planError
  if (!draft) return project.cargo.some((r) => r.id === rowId) ? ALL_UNITS_PLACED : CARGO_NOT_FOUND
  if (!Number.isInteger(container) || container < 0 || container >= project.equipment.count) return CONTAINER_NOT_FOUND
  const rows = rowsById(project.cargo)
  let load = unit_mass(rows.get(rowId)!)
  for (const p of plan.placements) {
    const r = p.container === container ? rows.get(p.cargoId) : undefined
    if (r) load += unit_mass(r)
  }
  return load > container_body(project, container).payload + TOLERANCE ? PAYLOAD_EXCEEDED : null
}

/** The draft appended to the plan and moved to its own position, which checks its whole container. */
function placeDraft(project: Project, plan: Plan, draft: Placement): EditPreview {
  const withDraft: Plan = {
    ...plan,
    placements: [...plan.placements, draft],
    unplaced: plan.unplaced.filter((u) => !(u.cargoId === draft.cargoId && u.instance === draft.instance)),
  }
  let result: Plan
  try {
    result = move_placement(project, withDraft, draft.unitId, moveValues(draft))
  } catch (error) {
    return refused(messageOf(error, INVALID_POSITION), draft, true)
  }
  if (!verify_plan(project, result)) return refused(ARRANGEMENT_FAILED, draft, true)
  const placed = result.placements.find((p) => p.unitId === draft.unitId) ?? draft
  return { placement: placed, result, error: null, valid: true, changed: true }
}

/** The checked result of returning a placed unit to the unplaced list. */
export function manual_remove_unit(project: Project, plan: Plan, unitId: string): EditPreview {
  const unit = plan.placements.find((p) => p.unitId === unitId) ?? null
  const changed = unit !== null
  const planError = manual_plan_error(project, plan)
  if (planError !== null) return refused(planError, unit, changed)
  if (!unit) return refused(SPACE_NOT_FOUND, null, false)
  if (project.fixedPlacements?.some((p) => p.unitId === unitId)) return refused(REMOVE_PIN_FIRST, unit, changed)

  const rows = rowsById(project.cargo)
  const rest = plan.placements.filter((p) => p.container === unit.container && p !== unit)
  // Each unit's supporters are looked for among its neighbours only, as the plan check finds them.
  const layout = new ContainerLayout(rest, rows, container_body(project, unit.container).gap)
  for (let i = 0; i < rest.length; i++) {
    if (!layout.rows[i] || !layout.supportedAmong(i, () => true)) return refused(REMOVAL_LEAVES_UNSUPPORTED, unit, changed)
  }
  let result: Plan
  try {
    const mine = rest.map((p) => ({ ...p }))
    build_loading_sequence(mine, rows, project, unit.container)
    let next = 0
    const placements = plan.placements.filter((p) => p !== unit).map((p) => (p.container === unit.container ? mine[next++]! : p))
    result = { ...plan, placements, unplaced: [...plan.unplaced, { cargoId: unit.cargoId, instance: unit.instance, reason: NOT_PLACED_MANUALLY }] }
  } catch (error) {
    return refused(messageOf(error, REMOVE_FAILED), unit, changed)
  }
  if (!verify_plan(project, result)) return refused(ARRANGEMENT_FAILED, unit, changed)
  return { placement: unit, result, error: null, valid: true, changed: true }
}
