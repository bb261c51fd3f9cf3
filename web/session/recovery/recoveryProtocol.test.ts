import { describe, expect, it } from 'vitest'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import type { Timers } from '../shared/timers'
import {
  load_host_recovery,
  recovery_record_name,
  RECONCILE_LIMIT_MS,
  save_host_recovery,
  WorkspaceRecoveryConflict,
  WorkspaceRecoveryUnconfirmed,
  WorkspaceRecoveryUnreadable,
} from './recoveryProtocol'
import { settle } from '../../tests/support/settle'

const record = { fileName: 'w.stowra', savedDigest: null, savedAt: '2026-03-01T10:00:00.000Z', envelope: '{"a":1}' }

// Timers that fire only when told to, so the 5 s limit is crossed on purpose.
function manualTimers() {
  const due: (() => void)[] = []
  const timers: Timers = {
    setTimeout: (callback, ms) => {
      expect(ms).toBe(RECONCILE_LIMIT_MS)
      due.push(callback)
      return due.length
    },
    clearTimeout: () => {},
  }
  return { timers, expire: () => due.splice(0).forEach((f) => f()) }
}

describe('save_host_recovery', () => {
  it('gives the new revision, and a conflict when another writer went first', async () => {
    const fake = new FakeRecoveryStore()
    const { timers } = manualTimers()
    expect(await save_host_recovery(fake, record, null, timers)).toBe(1)
    expect(await save_host_recovery(fake, record, 1, timers)).toBe(2)
    await expect(save_host_recovery(fake, record, 1, timers)).rejects.toBeInstanceOf(WorkspaceRecoveryConflict)
  })

  it.each([
    { name: 'the store applied it: confirmed with revision n + 1', lose: 'after', alter: false, expected: 2 },
    { name: 'the store did not apply it: unconfirmed', lose: 'before', alter: false, expected: 'unconfirmed' },
    { name: 'the read-back shows the revision with another savedAt: unconfirmed', lose: 'after', alter: true, expected: 'unconfirmed' },
  ])('a lost reply where $name', async ({ lose, alter, expected }) => {
    const fake = new FakeRecoveryStore()
    const { timers } = manualTimers()
    await save_host_recovery(fake, record, null, timers)
    if (lose === 'after') fake.loseReplyAfterApply = true
    else fake.loseReplyBeforeApply = true
    const original = fake.read.bind(fake)
    if (alter) fake.read = async () => {
      const read = await original()
      return { ...read, result: { ...read.result, record: { ...read.result.record!, savedAt: '2026-03-01T10:00:01.000Z' } } }
    }
    const saving = save_host_recovery(fake, { ...record, envelope: '{"a":2}' }, 1, timers)
    if (expected === 'unconfirmed') await expect(saving).rejects.toBeInstanceOf(WorkspaceRecoveryUnconfirmed)
    else expect(await saving).toBe(expected)
  })

  it('a read-back slower than 5 s is unconfirmed even if it would have confirmed', async () => {
    const fake = new FakeRecoveryStore()
    const { timers, expire } = manualTimers()
    fake.loseReplyAfterApply = true
    fake.holdReads = true
    const saving = save_host_recovery(fake, record, null, timers)
    await settle(1)
    expire()
    await expect(saving).rejects.toBeInstanceOf(WorkspaceRecoveryUnconfirmed)
    fake.releaseReads()
  })
})

describe('load_host_recovery', () => {
  it.each([
    { status: 'locked', original: { bytes: 9 }, want: { status: 'held', original: null } },
    { status: 'corrupt', original: null, want: { status: 'corrupt', original: null } },
    { status: 'corrupt', original: { bytes: 9 }, want: { status: 'corrupt', original: { kind: 'host', bytes: 9 } } },
    { status: 'unavailable', original: null, want: { status: 'unavailable', original: null } },
  ] as const)('a $status read (original $original) is unreadable as $want.status', async ({ status, original, want }) => {
    const fake = new FakeRecoveryStore()
    fake.readStatus = status
    fake.original = original
    const error = await load_host_recovery(fake).catch((e: unknown) => e)
    expect(error).toBeInstanceOf(WorkspaceRecoveryUnreadable)
    expect(error).toMatchObject(want)
  })

  it('gives the copy of a store that can be read but not written with the unavailable status', async () => {
    const fake = new FakeRecoveryStore()
    fake.copy = { ...record, revision: 3 }
    fake.readOnly = true
    const error = await load_host_recovery(fake).catch((e: unknown) => e)
    expect(error).toBeInstanceOf(WorkspaceRecoveryUnreadable)
    expect(error).toMatchObject({ status: 'unavailable', original: null, readable: { ...record, revision: 3 } })
  })

  it('reads nothing from an empty store and marks a copy read after a damaged one was set aside', async () => {
    const fake = new FakeRecoveryStore()
    expect(await load_host_recovery(fake)).toBeNull()
    fake.copy = { ...record, revision: 2 }
    fake.readError = { code: 'recovery_corrupt' }
    fake.original = { bytes: 5 }
    expect(await load_host_recovery(fake)).toEqual({ record: { ...record, revision: 2 }, setAside: true, original: { kind: 'host', bytes: 5 } })
  })
})

// A file's own name may hold what a recovery record refuses; the copy gets a name the record accepts.
describe('recovery_record_name', () => {
  it.each([
    { name: 'a plain name is kept', given: 'hamburg-4711.stowra', want: 'hamburg-4711.stowra' },
    { name: 'a line feed becomes a blank', given: 'ham\nburg.stowra', want: 'ham burg.stowra' },
    { name: 'C1 controls and separators become blanks', given: 'a\u0085b\\c/d.stowra', want: 'a b c d.stowra' },
    { name: '161 Cyrillic characters are cut to 160', given: 'ж'.repeat(161), want: 'ж'.repeat(160) },
    { name: 'astral characters count once', given: '😀'.repeat(161), want: '😀'.repeat(160) },
    { name: 'a name of controls only falls back', given: '\n\t', want: 'workspace.stowra' },
  ])('$name', ({ given, want }) => expect(recovery_record_name(given, 'workspace.stowra')).toBe(want))
})
