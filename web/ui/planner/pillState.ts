// The status pill beside the project name: calculating, calculated, built by hand or draft.
import { NOT_PLACED_MANUALLY } from '../../engine/core/manualBuild'
import type { Plan } from '../../engine/core/model'
import { PILL } from './texts'

export interface StatusPillState {
  label: string
  ready: boolean
}

/** A current plan whose units still wait to be placed by hand is a manual build, not a calculated plan. */
export function status_pill(busy: boolean, current: boolean, manual = false): StatusPillState {
  if (busy) return { label: PILL.busy, ready: false }
  if (current && manual) return { label: PILL.manual, ready: false }
  return current ? { label: PILL.ready, ready: true } : { label: PILL.draft, ready: false }
}

/** Units of the plan still wait to be placed by hand. */
export function manual_build_waiting(plan: Plan | undefined): boolean {
  return plan !== undefined && plan.unplaced.some((u) => u.reason === NOT_PLACED_MANUALLY)
}
