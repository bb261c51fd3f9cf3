// Whether the active project's stored plan may be shown, and what the calculate button offers.

import { plan_is_current } from '../../engine/core/fingerprint'
import type { Plan, Project } from '../../engine/core/model'
import { validate_project } from '../../engine/core/validate'
import type { RunState } from './host'
import { CALCULATE_LOADING, CANCEL_RUN, RECALCULATE } from './texts'

export type StoredPlanStatus = 'current' | 'stale' | 'missing'
export type PlanDisplayStatus = StoredPlanStatus | 'calculating'

/** Current: the project's fingerprint and floor rule; any other stored plan is stale. */
export function stored_plan_status(project: Project, plan: Plan | undefined): StoredPlanStatus {
  if (plan === undefined) return 'missing'
  return plan_is_current(project, plan) ? 'current' : 'stale'
}

/** "calculating" only while a calculation runs; a search leaves the plan's own status shown. */
export function plan_display_status(project: Project, plan: Plan | undefined, run: Pick<RunState, 'calculating'>): PlanDisplayStatus {
  return run.calculating ? 'calculating' : stored_plan_status(project, plan)
}

export interface CalculateButton {
  /** Source text of the label. */
  label: string
  /** What pressing it does: stop the run in the slot, or start a calculation. */
  action: 'cancel' | 'calculate'
  disabled: boolean
}

/** The calculate button for the active project: while any run is busy it cancels that run. */
export function calculate_button(project: Project, plan: Plan | undefined, run: Pick<RunState, 'busy'>, canEdit: boolean): CalculateButton {
  if (run.busy) return { label: CANCEL_RUN, action: 'cancel', disabled: false }
  const units = project.cargo.reduce((sum, row) => sum + (Number.isFinite(row.quantity) ? row.quantity : 0), 0)
  const disabled = !canEdit || units <= 0 || validate_project(project).length > 0
  return { label: plan_is_current(project, plan) ? RECALCULATE : CALCULATE_LOADING, action: 'calculate', disabled }
}
