import { describe, expect, it } from 'vitest'
import { decideHostClose, hostCloseFailed, UPDATE_FAILED, type HostCloseDeps } from './closeDecision'
import type { CloseReason } from '../../host/services/closeRequests'
import type { LeaveAnswer } from '../files/leaveQuestion'

interface World {
  applying: boolean
  committing: boolean
  ai: boolean
  busy: boolean
  canEdit: boolean
  answer: LeaveAnswer
  /** What turns true while the question is open. */
  meanwhile?: Partial<Pick<World, 'committing' | 'ai' | 'busy' | 'canEdit'>>
}

function deps(world: World) {
  const seen = { asked: [] as string[], stopped: 0, notices: [] as string[] }
  const d: HostCloseDeps = {
    updateApplying: () => world.applying,
    setUpdateApplying: (applying) => void (world.applying = applying),
    committing: () => world.committing,
    aiReplyPending: () => world.ai,
    controllerBusy: () => world.busy,
    controllerCanEdit: () => world.canEdit,
    confirmLeave: async (reason) => {
      seen.asked.push(reason)
      Object.assign(world, world.meanwhile ?? {})
      return world.answer
    },
    stopCalculations: () => void seen.stopped++,
    notify: (text) => void seen.notices.push(text),
  }
  return { d, seen }
}

const calm = (answer: LeaveAnswer, more: Partial<World> = {}): World => ({ applying: false, committing: false, ai: false, busy: false, canEdit: true, answer, ...more })
const saved: LeaveAnswer = { decision: 'proceed', saved: true, discarded: false }
const discarded: LeaveAnswer = { decision: 'proceed', saved: false, discarded: true }
const nothingToSave: LeaveAnswer = { decision: 'proceed', saved: false, discarded: false }

describe('the answer to a close request', () => {
  it.each([
    { why: 'a window close with a save', reason: 'window', world: calm(saved), want: 'save', asked: ['close'], applying: false },
    { why: 'a quit that discards', reason: 'quit', world: calm(discarded), want: 'discard', asked: ['close'], applying: false },
    { why: 'a window close while a change commits still asks', reason: 'window', world: calm(discarded, { committing: true }), want: 'discard', asked: ['close'], applying: false },
    { why: 'an update asks about a restart and then holds the planner', reason: 'update', world: calm(nothingToSave), want: 'discard', asked: ['restart'], applying: true },
    { why: 'an update with a save', reason: 'update', world: calm(saved), want: 'save', asked: ['restart'], applying: true },
    { why: 'an update the user cancels', reason: 'update', world: calm({ decision: 'cancel' }), want: 'cancel', asked: ['restart'], applying: false },
    { why: 'an update while a change commits is refused unasked', reason: 'update', world: calm(saved, { committing: true }), want: 'cancel', asked: [], applying: false },
    { why: 'an update while an AI reply is awaited', reason: 'update', world: calm(saved, { ai: true }), want: 'cancel', asked: [], applying: false },
    { why: 'an update while the files are busy', reason: 'update', world: calm(saved, { busy: true }), want: 'cancel', asked: [], applying: false },
    { why: 'an update while editing waits', reason: 'update', world: calm(saved, { canEdit: false }), want: 'cancel', asked: [], applying: false },
    { why: 'a commit that began during the question', reason: 'update', world: calm(saved, { meanwhile: { committing: true } }), want: 'cancel', asked: ['restart'], applying: false },
    { why: 'the files turned busy during a discard', reason: 'update', world: calm(discarded, { meanwhile: { busy: true } }), want: 'cancel', asked: ['restart'], applying: false },
    { why: 'a save that left the files busy still goes on', reason: 'update', world: calm(saved, { meanwhile: { busy: true } }), want: 'save', asked: ['restart'], applying: true },
    { why: 'any close while an update applies', reason: 'window', world: calm(saved, { applying: true }), want: 'cancel', asked: [], applying: true },
  ] as const)('$why', async ({ reason, world, want, asked, applying }) => {
    const w = { ...world } as World
    const { d, seen } = deps(w)
    expect(await decideHostClose({ requestId: 'a'.repeat(32), reason: reason as CloseReason }, d)).toBe(want)
    expect(seen.asked).toEqual(asked)
    expect(w.applying).toBe(applying)
    expect(seen.stopped).toBe(applying && !world.applying ? 1 : 0)
  })

  it('a refused answer to an update frees the planner and says so; other reasons change nothing', () => {
    const w = calm(saved, { applying: true })
    const { d, seen } = deps(w)
    hostCloseFailed({ requestId: 'b'.repeat(32), reason: 'window' }, d)
    expect([w.applying, seen.notices]).toEqual([true, []])
    hostCloseFailed({ requestId: 'b'.repeat(32), reason: 'update' }, d)
    expect([w.applying, seen.notices]).toEqual([false, [UPDATE_FAILED]])
  })
})
