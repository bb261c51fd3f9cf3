// What the plan links dialog allows and says, as plain data: the validity typed in, and why "Create link" is off.
import { SharedLimits } from '../../../engine/limits/sharedLimits'
import { PLAN_NOT_CURRENT } from '../../../session/cloudShare/shareTexts'
import { SHARE } from './shareDialogTexts'

export const EXPIRY_DAYS = { min: 1, max: SharedLimits.shareMaxExpiryDays } as const

/** The validity typed in as whole days within range, else null. */
export function expiry_days(text: string): number | null {
  if (!/^\d+$/.test(text)) return null
  const days = Number(text)
  return days >= EXPIRY_DAYS.min && days <= EXPIRY_DAYS.max ? days : null
}

export interface CreateContext {
  busy: boolean
  /** The first page of links arrived. */
  loaded: boolean
  /** The role may create links. */
  canCreate: boolean
  source: 'current' | 'file'
  /** A project with a current plan to publish. */
  chosen: boolean
  expiryValid: boolean
}

/**
 * Why "Create link" is off, shown beside it: nothing while an operation runs or the list loads, nor for a
 * validity out of range, which its own field explains (for extending too).
 */
export function create_block(c: CreateContext): string | null {
  if (c.busy || !c.loaded) return null
  if (!c.canCreate) return SHARE.roleCannotCreate
  if (!c.chosen) return c.source === 'current' ? PLAN_NOT_CURRENT : SHARE.chooseProjectFile
  return null
}
