// The unsaved-changes guard as a pure state machine: one question at a time, which later questions wait
// behind, replace or are refused by, and the effect each step asks its owner to carry out.
import type { OperationOutcome } from '../../host/services/outcomes'

/** "cloud-copy": a cloud copy is to replace the workspace; its target is the version's number, none for the latest copy. */
export type LeaveReason = 'close' | 'restart' | 'open' | 'file-association' | 'cloud-copy' | 'reload'

export function isOpenLikeReason(reason: LeaveReason): boolean {
  return reason === 'open' || reason === 'file-association' || reason === 'cloud-copy'
}

export type GuardNote = 'save-cancelled' | 'save-failed'

export type GuardState =
  | { phase: 'idle' }
  | { phase: 'asking'; reason: LeaveReason; target: string | null; note?: GuardNote; errorCode?: string }
  | { phase: 'saving'; reason: LeaveReason; target: string | null }

export type GuardAction =
  | { type: 'request'; reason: LeaveReason; target?: string | null }
  | { type: 'save' }
  | { type: 'saved'; outcome: OperationOutcome }
  | { type: 'discard' }
  | { type: 'cancel' }

export type GuardEffect =
  | { type: 'ignored'; reason: LeaveReason }
  | { type: 'abort'; reason: LeaveReason }
  | { type: 'startSave' }
  | { type: 'proceed'; reason: LeaveReason; target: string | null; discarded: boolean }

export interface GuardStep {
  state: GuardState
  effect?: GuardEffect
}

export const IDLE: GuardState = Object.freeze({ phase: 'idle' })

function request(state: GuardState, reason: LeaveReason, target: string | null): GuardStep {
  if (state.phase === 'idle') return { state: { phase: 'asking', reason, target } }
  if (state.phase === 'saving' || state.reason === 'close') return { state, effect: { type: 'ignored', reason } }
  // A close replaces any other question; an open-like question replaces an open-like one.
  if (reason === 'close') return { state: { phase: 'asking', reason, target: null }, effect: { type: 'abort', reason: state.reason } }
  if (isOpenLikeReason(reason) && isOpenLikeReason(state.reason)) return { state: { phase: 'asking', reason, target }, effect: { type: 'abort', reason: state.reason } }
  return { state, effect: { type: 'ignored', reason } }
}

export function unsavedChangesReducer(state: GuardState, action: GuardAction): GuardStep {
  switch (action.type) {
    case 'request':
      return request(state, action.reason, action.target ?? null)
    case 'save':
      if (state.phase !== 'asking') return { state }
      return { state: { phase: 'saving', reason: state.reason, target: state.target }, effect: { type: 'startSave' } }
    case 'saved': {
      if (state.phase !== 'saving') return { state }
      const { outcome } = action
      if (outcome.status === 'ok') return { state: IDLE, effect: { type: 'proceed', reason: state.reason, target: state.target, discarded: false } }
      const asking: GuardState = { phase: 'asking', reason: state.reason, target: state.target, note: outcome.status === 'cancelled' ? 'save-cancelled' : 'save-failed' }
      if (outcome.status === 'error') asking.errorCode = outcome.code
      return { state: asking }
    }
    case 'discard':
      if (state.phase !== 'asking') return { state }
      return { state: IDLE, effect: { type: 'proceed', reason: state.reason, target: state.target, discarded: true } }
    case 'cancel':
      if (state.phase !== 'asking') return { state }
      return { state: IDLE, effect: { type: 'abort', reason: state.reason } }
  }
}
