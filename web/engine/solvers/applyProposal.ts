// Applies the assistant's proposal to copies of the working project and plan: the actions in order, a fresh
// solve when the project changed, the relocations, a goal through the optimiser, the pins, the loading order
// again, and the checks. The result is a candidate for the user to accept; nothing here touches the workspace.

import { plan_fingerprint } from '../core/fingerprint'
import { rowsById } from '../core/geometry'
import { PlannerError } from '../core/messages'
import type { Placement, Plan, Project } from '../core/model'
import { refresh_securing_epoch } from '../core/securing'
import { build_loading_sequence } from '../core/sequence'
import { validate_project } from '../core/validate'
import { verify_plan } from '../core/verify'
import { optimize_plan } from './optimizer'
import type { PersonalAIReply, PersonalAIAction, PersonalAIGoal } from './personalAiReply'
import { proposal_changes, type ChangeLine } from './proposalChanges'
import { apply_container, apply_memory, apply_setting, edit_cargo_field, pin_units, set_vehicle_count, unpin_units } from './proposalEdits'
import { relocate_units } from './proposalRelocate'
import * as T from './proposalTexts'
import { plan_quality, type PlanQuality } from './planQuality'
import { solve_plan } from './solvePlan'

export interface ProjectPlan {
  project: Project
  plan: Plan
}

export interface ProposalInput extends ProjectPlan {
  output: PersonalAIReply
  accepted: ProjectPlan
  restore?: ProjectPlan
}

export interface ProposalResult extends ProjectPlan {
  changes: ChangeLine[]
  changedUnits: number
  before: PlanQuality
  after: PlanQuality
}

/** The optimiser's budget for a goal. */
export const GOAL_ATTEMPTS = 18
export const GOAL_TIME_MS = 12_000

/** The history entry with that number and a plan, as the worker's restore pair; refuses a missing one. */
export function restore_pair(
  output: PersonalAIReply,
  entries: readonly { number: number; project: Project; plan?: Plan }[],
): ProjectPlan | undefined {
  const action = output.actions.find((a) => a.type === 'restore')
  if (!action) return undefined
  const entry = entries.find((e) => e.number === action.number && e.plan !== undefined)
  if (!entry) throw new PlannerError(T.VERSION_NOT_FOUND)
  return { project: entry.project, plan: entry.plan! }
}

function firstMessage(project: Project): void {
  const messages = validate_project(project)
  if (messages.length > 0) throw new PlannerError(messages[0]!)
}

const CHANGES_PROJECT = new Set<PersonalAIAction['type']>(['cargo', 'setting', 'container', 'fleet'])

/** Carries out the project actions in order; reports whether the project changed. */
function applyProjectActions(project: Project, plan: Plan, actions: readonly PersonalAIAction[]): boolean {
  let changed = false
  for (const action of actions) {
    if (action.type === 'cargo') edit_cargo_field(project, action)
    else if (action.type === 'setting') apply_setting(project, action)
    else if (action.type === 'container') apply_container(project, action)
    else if (action.type === 'fleet') set_vehicle_count(project, action.count)
    else if (action.type === 'memory') apply_memory(project, action)
    else if (action.type === 'pin' && !action.pinned) unpin_units(project, plan, action.unitIds)
    if (CHANGES_PROJECT.has(action.type)) changed = true
  }
  return changed
}

/** A plan's score for the goal: lower is better. */
export function goal_score(goal: Exclude<PersonalAIGoal, 'none'>, quality: PlanQuality): number {
  if (goal === 'space') return -quality.largestFloorRectangle
  if (goal === 'access') return quality.loadingBlocked
  if (goal === 'balance') return quality.balanceError ?? Infinity
  return quality.centerHeight ?? quality.stacked
}

function pursueGoal(project: Project, plan: Plan, goal: Exclude<PersonalAIGoal, 'none'>): Plan {
  let current = plan
  if (goal === 'balance') {
    project.balanceCenter = true
    firstMessage(project)
    current = solve_plan(project)
  }
  const reply = optimize_plan(project, current, { maxAttempts: GOAL_ATTEMPTS, maxTimeMs: GOAL_TIME_MS })
  let best = current
  let bestScore = goal_score(goal, plan_quality(project, current))
  for (const candidate of reply.candidates) {
    const s = goal_score(goal, candidate.quality)
    if (s < bestScore) {
      best = candidate.plan
      bestScore = s
    }
  }
  return best
}

/** The plan's placements in the solver's loading order, steps numbered from 1 in each container. */
function resequenced(project: Project, plan: Plan): Plan {
  const rows = rowsById(project.cargo)
  const placements: Placement[] = []
  for (let c = 0; c < project.equipment.count; c++) {
    const list = plan.placements.filter((p) => p.container === c)
    build_loading_sequence(list, rows, project, c)
    placements.push(...list)
  }
  return { ...plan, placements, fingerprint: plan_fingerprint(project) }
}

/** Pins carry the steps the new loading order gave their units, and the plan the project's new fingerprint. */
function syncPins(project: Project, plan: Plan): void {
  if (!project.fixedPlacements) return
  const byId = new Map(plan.placements.map((p) => [p.unitId, p]))
  project.fixedPlacements = project.fixedPlacements.map((pin) => structuredClone(byId.get(pin.unitId) ?? pin))
  plan.fingerprint = plan_fingerprint(project)
}

/** The unit ids the project's rows make. */
function existingUnits(project: Project): Set<string> {
  const ids = new Set<string>()
  for (const row of project.cargo) for (let i = 1; i <= row.quantity; i++) ids.add(`${row.id}:${i}`)
  return ids
}

function dropOrphanIdentifiers(project: Project): void {
  const record = project.unitIdentifiers
  if (!record) return
  const units = existingUnits(project)
  project.unitIdentifiers = { ...record, bindings: record.bindings.filter((b) => units.has(b.unitId)) }
}

/** Applies the proposal; throws the user's message when any step refuses it. */
export function apply_proposal(input: ProposalInput): ProposalResult {
  const { output } = input
  if (output.kind !== 'proposal') throw new PlannerError(T.NOT_A_PROPOSAL)
  let project = structuredClone(input.project)
  let plan = structuredClone(input.plan)
  const restoring = output.actions.some((a) => a.type === 'restore')
  if (restoring) {
    if (output.actions.length !== 1 || !input.restore) throw new PlannerError(T.RESTORE_SEPARATE)
    project = structuredClone(input.restore.project)
    plan = structuredClone(input.restore.plan)
  } else {
    const changed = applyProjectActions(project, plan, output.actions)
    firstMessage(project)
    plan = changed ? solve_plan(project) : { ...plan, fingerprint: plan_fingerprint(project) }
    for (const action of output.actions) if (action.type === 'relocate') relocate_units(project, plan, action)
    if (output.goal !== 'none') plan = pursueGoal(project, plan, output.goal)
    for (const action of output.actions) if (action.type === 'pin' && action.pinned) pin_units(project, plan, action.unitIds)
    plan = resequenced(project, plan)
    syncPins(project, plan)
  }
  firstMessage(project)
  if (!verify_plan(project, plan)) throw new PlannerError(T.PROPOSAL_FAILED_CHECK)
  dropOrphanIdentifiers(project)
  project = refresh_securing_epoch(input.project, input.plan, project, plan)
  const { changes, changedUnits } = proposal_changes(input.accepted, { project, plan })
  if (changes.length === 0) throw new PlannerError(T.NO_CHANGES)
  return {
    project,
    plan,
    changes,
    changedUnits,
    before: plan_quality(input.accepted.project, input.accepted.plan),
    after: plan_quality(project, plan),
  }
}
