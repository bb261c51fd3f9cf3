import { describe, expect, it } from 'vitest'
import { IDLE, unsavedChangesReducer, type GuardAction, type GuardState } from './unsavedChanges'

const asking = (reason: 'close' | 'restart' | 'open' | 'file-association', target: string | null = null): Extract<GuardState, { phase: 'asking' }> => ({ phase: 'asking', reason, target })
const saving: GuardState = { phase: 'saving', reason: 'open', target: 'b.stowra' }

describe('unsavedChangesReducer', () => {
  it.each<{ name: string; state: GuardState; action: GuardAction; next: GuardState; effect?: unknown }>([
    { name: 'a first question is asked', state: IDLE, action: { type: 'request', reason: 'open', target: 'b.stowra' }, next: asking('open', 'b.stowra') },
    { name: 'any question while saving is ignored', state: saving, action: { type: 'request', reason: 'close' }, next: saving, effect: { type: 'ignored', reason: 'close' } },
    { name: 'a question behind a close is ignored', state: asking('close'), action: { type: 'request', reason: 'open' }, next: asking('close'), effect: { type: 'ignored', reason: 'open' } },
    { name: 'a close replaces an open', state: asking('open', 'b'), action: { type: 'request', reason: 'close', target: 'x' }, next: asking('close'), effect: { type: 'abort', reason: 'open' } },
    { name: 'a received file replaces an open', state: asking('open', 'b'), action: { type: 'request', reason: 'file-association', target: 'c' }, next: asking('file-association', 'c'), effect: { type: 'abort', reason: 'open' } },
    { name: 'an open behind a restart is ignored', state: asking('restart'), action: { type: 'request', reason: 'open' }, next: asking('restart'), effect: { type: 'ignored', reason: 'open' } },
    { name: 'a restart behind an open is ignored', state: asking('open'), action: { type: 'request', reason: 'restart' }, next: asking('open'), effect: { type: 'ignored', reason: 'restart' } },
    { name: 'save starts saving', state: asking('open', 'b.stowra'), action: { type: 'save' }, next: saving, effect: { type: 'startSave' } },
    { name: 'a saved file proceeds', state: saving, action: { type: 'saved', outcome: { status: 'ok', delivery: 'durable' } }, next: IDLE, effect: { type: 'proceed', reason: 'open', target: 'b.stowra', discarded: false } },
    { name: 'a cancelled save asks again', state: saving, action: { type: 'saved', outcome: { status: 'cancelled' } }, next: { ...asking('open', 'b.stowra'), note: 'save-cancelled' } },
    { name: 'a failed save asks again with its code', state: saving, action: { type: 'saved', outcome: { status: 'error', code: 'disk_full' } }, next: { ...asking('open', 'b.stowra'), note: 'save-failed', errorCode: 'disk_full' } },
    { name: 'discard proceeds without saving', state: asking('close'), action: { type: 'discard' }, next: IDLE, effect: { type: 'proceed', reason: 'close', target: null, discarded: true } },
    { name: 'cancel aborts', state: asking('restart'), action: { type: 'cancel' }, next: IDLE, effect: { type: 'abort', reason: 'restart' } },
    { name: 'cancel while saving does nothing', state: saving, action: { type: 'cancel' }, next: saving },
    { name: 'discard while idle does nothing', state: IDLE, action: { type: 'discard' }, next: IDLE },
    { name: 'a late save result while asking does nothing', state: asking('close'), action: { type: 'saved', outcome: { status: 'ok', delivery: 'durable' } }, next: asking('close') },
  ])('$name', ({ state, action, next, effect }) => {
    const step = unsavedChangesReducer(state, action)
    expect(step.state).toEqual(next)
    expect(step.effect).toEqual(effect)
  })
})
