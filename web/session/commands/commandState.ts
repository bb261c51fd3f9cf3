// What the commands' enabled states are read from, taken from the store: the controller's readiness and
// work, a write under way, an update under way, the undo stack, the plan, a report or a run under way, the
// cloud session.
import { plan_is_current } from '../../engine/core/fingerprint'
import { cloudMenuFlags } from '../cloud/cloudMenuFlags'
import { activeOf } from '../shared/activeProject'
import { controller_ready } from '../recovery/recoveryController'
import type { PlannerState, PlannerStore } from '../store/store'
import type { CommandState } from './commandTable'

/** A write under way: a change being stored, an automatic copy being written, or the start's read of the copy. */
export function write_under_way(s: Pick<PlannerState, 'savingInProgress' | 'recovery'>): boolean {
  return s.savingInProgress || s.recovery.committing || !s.recovery.loaded
}

export function commandState(store: Pick<PlannerStore, 'getState'>): CommandState {
  return command_state_of(store.getState())
}

/** The commands' enabled states of a state of the store, for a selector. */
export function command_state_of(s: PlannerState): CommandState {
  const project = activeOf(s.workspace)
  const cloud = cloudMenuFlags(s.cloud)
  return {
    ready: controller_ready(s.recovery),
    busy: s.recovery.busy || s.updates.applying,
    writing: write_under_way(s),
    locked: s.updates.applying || s.recovery.recoveryBlocked || s.recovery.pending !== null,
    hasPlan: plan_is_current(project, s.workspace.plans[project.id]),
    canUndo: s.undo.past.length > 0,
    canRedo: s.undo.future.length > 0,
    exporting: s.exports.exporting,
    plannerBusy: s.runs.busy,
    recoveryBlocked: s.recovery.recoveryBlocked,
    hasWork: s.recovery.hasWork,
    cloudEnabled: cloud.cloudEnabled,
    hasCloudSession: cloud.hasCloudSession,
  }
}
