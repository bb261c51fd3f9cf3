import { describe, expect, it } from 'vitest'
import { place_recovery_notice, recovery_notice, unlock_notice } from './recoveryNotice'

describe('recovery_notice', () => {
  it.each([
    { state: 'corrupt', original: true, actions: ['exportOriginal', 'openOther', 'retry', 'startNew'], blocks: true, alert: true },
    { state: 'corrupt', original: false, actions: ['openOther', 'retry', 'startNew'], blocks: true, alert: true },
    { state: 'held', original: false, actions: ['retry', 'openOther'], blocks: true, alert: true },
    { state: 'heldWorking', original: false, actions: ['saveAs'], blocks: false, alert: true },
    { state: 'locked', original: false, actions: ['unlock', 'openOther'], blocks: true, alert: false },
    { state: 'unavailable', original: false, actions: ['saveAs', 'retry'], blocks: false, alert: true },
    { state: 'conflict', original: false, actions: ['saveAs', 'reload'], blocks: false, alert: true },
    { state: 'setAside', original: true, actions: ['exportOriginal', 'dismiss'], blocks: false, alert: false },
    { state: 'readable', original: false, actions: ['openCopy', 'exportCopy', 'saveAs'], blocks: false, alert: true },
    { state: 'ready', original: false, actions: [], blocks: false, alert: false },
  ] as const)('$state with original=$original offers $actions', ({ state, original, actions, blocks, alert }) => {
    expect(recovery_notice(state, original)).toMatchObject({ actions, blocksEditing: blocks, alert })
  })

  it('keeps the password wording to the encrypted copy, never to a store another process holds', () => {
    expect(recovery_notice('held', false).detail).not.toMatch(/парол/i)
    expect(recovery_notice('locked', false).detail).toMatch(/парол/i)
  })

  it('puts the original first and a new session last in the unlock dialog', () => {
    expect(unlock_notice(true).actions).toEqual(['exportOriginal', 'unlock', 'openOther', 'startNew'])
  })

  it('shows the error as a banner only while no notice is shown', () => {
    const base = { recoveryState: 'ready', recoveryBlocked: false, pending: null, hasOriginal: false, setAside: false, recoveryError: 'x', hasWork: true } as const
    expect(place_recovery_notice(base)).toEqual({ notice: null, banner: 'x' })
    expect(place_recovery_notice({ ...base, recoveryState: 'conflict' }).notice?.state).toBe('conflict')
    expect(place_recovery_notice({ ...base, recoveryState: 'held', recoveryBlocked: true }).banner).toBeNull()
  })

  it.each([
    { why: 'a held store blocks until a file is opened', recoveryState: 'held', recoveryBlocked: true, hasWork: false, state: 'held', actions: ['retry', 'openOther'] },
    { why: 'a file opened beside a held store is worked on', recoveryState: 'held', recoveryBlocked: false, hasWork: true, state: 'heldWorking', actions: ['saveAs'] },
    { why: 'an unwritable store with work offers its save', recoveryState: 'unavailable', recoveryBlocked: false, hasWork: true, state: 'unavailable', actions: ['saveAs', 'retry'] },
    { why: 'an unwritable store with nothing loaded offers no save', recoveryState: 'unavailable', recoveryBlocked: false, hasWork: false, state: 'unavailable', actions: ['retry'] },
    { why: 'an unwritable store holding a readable copy offers it', recoveryState: 'unavailable', recoveryBlocked: false, hasWork: false, readableCopy: true, state: 'readable', actions: ['openCopy', 'exportCopy'] },
    { why: 'a readable copy is still offered beside other work', recoveryState: 'unavailable', recoveryBlocked: false, hasWork: true, readableCopy: true, state: 'readable', actions: ['openCopy', 'exportCopy', 'saveAs'] },
  ] as const)('$why', ({ recoveryState, recoveryBlocked, hasWork, state, actions, ...rest }) => {
    const readableCopy = 'readableCopy' in rest ? rest.readableCopy : false
    const placed = place_recovery_notice({ recoveryState, recoveryBlocked, hasWork, readableCopy, pending: null, hasOriginal: false, setAside: false, recoveryError: null })
    expect(placed.notice).toMatchObject({ state, actions })
  })
})
