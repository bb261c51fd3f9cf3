// The unsaved-changes guard as promises: `confirm` asks (or answers at once when nothing is unsaved) and
// resolves when the dialog settles; at most one caller waits, and an unmounted guard answers it "cancel".
import { useCallback, useEffect, useRef, useState } from 'react'
import type { OperationOutcome } from '../../host/services/outcomes'
import { IDLE, unsavedChangesReducer, type GuardAction, type GuardEffect, type GuardState, type LeaveReason } from '../../session/files/unsavedChanges'

export type GuardAnswer = { decision: 'proceed'; discarded: boolean; saved: boolean } | { decision: 'cancel'; ignored?: true }

export interface UnsavedChangesGuard {
  state: GuardState
  confirm(reason: LeaveReason, target?: string | null): Promise<GuardAnswer>
  save(): Promise<void>
  discard(): void
  cancel(): void
}

export interface GuardOptions {
  dirty: () => boolean
  save: () => Promise<OperationOutcome>
}

type Waiting = { current: ((answer: GuardAnswer) => void) | null }

function answer(waiting: Waiting, value: GuardAnswer): void {
  const resolve = waiting.current
  waiting.current = null
  resolve?.(value)
}

function settle(waiting: Waiting, effect: GuardEffect | undefined): void {
  if (effect?.type === 'proceed') answer(waiting, { decision: 'proceed', discarded: effect.discarded, saved: !effect.discarded })
  else if (effect?.type === 'abort') answer(waiting, { decision: 'cancel' })
}

export function useUnsavedChangesGuard(options: GuardOptions): UnsavedChangesGuard {
  const [state, setState] = useState<GuardState>(IDLE)
  const current = useRef<GuardState>(IDLE)
  const waiting = useRef<((answer: GuardAnswer) => void) | null>(null)
  const latest = useRef(options)
  latest.current = options

  const apply = useCallback((action: GuardAction): GuardEffect | undefined => {
    const step = unsavedChangesReducer(current.current, action)
    current.current = step.state
    setState(step.state)
    return step.effect
  }, [])

  useEffect(() => () => answer(waiting, { decision: 'cancel' }), [])

  const confirm = useCallback(
    (reason: LeaveReason, target: string | null = null): Promise<GuardAnswer> => {
      if (!latest.current.dirty()) return Promise.resolve({ decision: 'proceed', discarded: false, saved: false })
      const effect = apply({ type: 'request', reason, target })
      if (effect?.type === 'ignored') return Promise.resolve({ decision: 'cancel', ignored: true })
      if (effect?.type === 'abort') answer(waiting, { decision: 'cancel' })
      return new Promise((resolve) => {
        waiting.current = resolve
      })
    },
    [apply],
  )

  const save = useCallback(async () => {
    if (apply({ type: 'save' })?.type !== 'startSave') return
    let outcome: OperationOutcome
    try {
      outcome = await latest.current.save()
    } catch {
      outcome = { status: 'error', code: 'internal' }
    }
    settle(waiting, apply({ type: 'saved', outcome }))
  }, [apply])

  const discard = useCallback(() => settle(waiting, apply({ type: 'discard' })), [apply])
  const cancel = useCallback(() => settle(waiting, apply({ type: 'cancel' })), [apply])

  return { state, confirm, save, discard, cancel }
}
