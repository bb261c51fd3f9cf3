// The unsaved-changes question as the store asks it: `confirm_leave` answers at once when nothing is
// unsaved, else opens the question in the dialog register and resolves when it settles. At most one caller
// waits; the state of the question lives in its dialog, so what is drawn is what is answered.
import type { OperationOutcome } from '../../host/services/outcomes'
import type { FlowOutcome } from './fileFlows'
import { unsavedChangesReducer, type GuardAction, type GuardEffect, type GuardState, type LeaveReason } from './unsavedChanges'

export type LeaveAnswer = { decision: 'proceed'; discarded: boolean; saved: boolean } | { decision: 'cancel'; ignored?: true }

export interface LeaveQuestionHost {
  /** The workspace holds work that is in no file. */
  dirty(): boolean
  /** Saves the workspace for leaving. */
  save(): Promise<FlowOutcome>
  /** The question as its dialog shows it; idle while no question is open. */
  question(): GuardState
  /** Opens, updates or (idle) closes the question's dialog. */
  show(question: GuardState): void
}

function leaveOutcome(outcome: FlowOutcome): OperationOutcome {
  if (outcome.status === 'saved') return { status: 'ok', delivery: 'durable' }
  if (outcome.status === 'cancelled') return { status: 'cancelled' }
  return { status: 'error', code: outcome.status === 'error' ? outcome.code : 'internal' }
}

export function createLeaveQuestion(host: LeaveQuestionHost) {
  let waiting: ((answer: LeaveAnswer) => void) | null = null

  function answer(value: LeaveAnswer): void {
    const resolve = waiting
    waiting = null
    resolve?.(value)
  }

  function apply(action: GuardAction): GuardEffect | undefined {
    const step = unsavedChangesReducer(host.question(), action)
    if (step.state !== host.question()) host.show(step.state)
    return step.effect
  }

  function settle(effect: GuardEffect | undefined): void {
    if (effect?.type === 'proceed') answer({ decision: 'proceed', discarded: effect.discarded, saved: !effect.discarded })
    else if (effect?.type === 'abort') answer({ decision: 'cancel' })
  }

  return {
    /** Asks before the workspace is given up for `reason`; `target` names the file that would replace it. */
    confirm_leave(reason: LeaveReason, target: string | null = null): Promise<LeaveAnswer> {
      if (!host.dirty()) return Promise.resolve({ decision: 'proceed', discarded: false, saved: false })
      const effect = apply({ type: 'request', reason, target })
      if (effect?.type === 'ignored') return Promise.resolve({ decision: 'cancel', ignored: true })
      if (effect?.type === 'abort') answer({ decision: 'cancel' })
      return new Promise((resolve) => {
        waiting = resolve
      })
    },
    async save(): Promise<void> {
      if (apply({ type: 'save' })?.type !== 'startSave') return
      let outcome: OperationOutcome
      try {
        outcome = leaveOutcome(await host.save())
      } catch {
        outcome = { status: 'error', code: 'internal' }
      }
      settle(apply({ type: 'saved', outcome }))
    },
    discard: (): void => settle(apply({ type: 'discard' })),
    cancel: (): void => settle(apply({ type: 'cancel' })),
  }
}
