import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createCloudConnection } from '../../host/services/cloud/cloudCall'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { testStore } from '../../tests/support/testStore'
import { EDIT_SETTLE_MS, SYNC_INTERVAL_MS } from './syncRhythm'
import { settle } from '../../tests/support/settle'

const ORG = '0b7c3a52-7d4e-4c1a-9f3e-2a6b8c9d0e1f'

// A tick's digest is real asynchronous work, let finish on the real event loop without moving the fake clock.
const DIGEST_TURNS = 100

// The real store and sync over a cloud connection; the service answers every status read with the bound version,
// and the window's signals are plain values the case turns.
async function syncingStore() {
  const calls: string[] = []
  const connection = createCloudConnection({
    performer: async (request) => {
      calls.push(`${request.method} ${request.path}`)
      return { status: 200, ok: true, data: { version: 3 }, retryAfter: null }
    },
  })
  const page = { visible: true, online: true, wake: null as (() => void) | null }
  const store = testStore(new FakeRecoveryStore(), {
    cloud: {
      port: null,
      page: null,
      storage: null,
      connection,
      online: () => page.online,
      signals: {
        visible: () => page.visible,
        onWake: (listener) => {
          page.wake = listener
          return () => void (page.wake = null)
        },
      },
    },
  })
  await store.start()
  const sync = store.cloud.sync
  sync.set_context({ userId: 'u1', organization: ORG })
  await sync.checkpoint(store.recovery.snapshot(), 3)
  sync.enable()
  await settle(DIGEST_TURNS)
  await vi.advanceTimersByTimeAsync(EDIT_SETTLE_MS)
  await settle(DIGEST_TURNS)
  calls.length = 0
  return { store, calls, page }
}


beforeEach(() => void vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] }))
afterEach(() => {
  vi.useRealTimers()
})

describe('the rhythm of automatic sync', () => {
  it('asks the cloud every 15 s while the page is shown and online, and stops when sync is switched off', async () => {
    const { store, calls, page } = await syncingStore()
    // Two intervals: a tick within 15 s of the cloud's last answer asks nothing, whenever that answer came.
    await vi.advanceTimersByTimeAsync(2 * SYNC_INTERVAL_MS)
    await settle(DIGEST_TURNS)
    expect(calls.length).toBeGreaterThan(0)
    expect(new Set(calls)).toEqual(new Set(['GET /workspace/status']))
    const asked = calls.length
    page.visible = false
    await vi.advanceTimersByTimeAsync(2 * SYNC_INTERVAL_MS)
    await settle(DIGEST_TURNS)
    expect(calls).toHaveLength(asked)
    page.visible = true
    store.cloud.sync.disable()
    expect(page.wake).toBeNull()
    await vi.advanceTimersByTimeAsync(3 * SYNC_INTERVAL_MS)
    await settle(DIGEST_TURNS)
    expect(calls).toHaveLength(asked)
  })

  it('offline the interval asks nothing; coming back online asks at once, but only while the page is shown', async () => {
    const { calls, page } = await syncingStore()
    page.online = false
    await vi.advanceTimersByTimeAsync(2 * SYNC_INTERVAL_MS)
    await settle(DIGEST_TURNS)
    expect(calls).toEqual([])
    page.online = true
    page.visible = false
    page.wake?.()
    await settle(DIGEST_TURNS)
    expect(calls).toEqual([])
    page.visible = true
    page.wake?.()
    await settle(DIGEST_TURNS)
    expect(calls).toEqual(['GET /workspace/status'])
  })
})
