import { afterEach, describe, expect, it, vi } from 'vitest'
import type { CloudPage } from './cloudPage'
import { SessionSupersededError } from '../../contract/cloudError'
import { CloudSessionCoordinator, SESSION_STORAGE_KEY, type CloudSessionEvent } from './sessionCoordinator'
import { settle } from '../../../tests/support/settle'

const session = (id: string | null) => ({ user: id ? { id, email: 'a@b.example' } : null, organizations: [] })

function watched(page: CloudPage | null = null) {
  const coordinator = new CloudSessionCoordinator(page)
  const events: CloudSessionEvent[] = []
  coordinator.subscribe((event) => events.push(event))
  return { coordinator, events }
}

function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (error: unknown) => void
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)))
  return { promise, resolve, reject }
}

afterEach(() => {
  vi.useRealTimers()
})

describe('CloudSessionCoordinator.run', () => {
  it('lets two reads of one generation share one request', async () => {
    const { coordinator } = watched()
    const perform = vi.fn(async () => session('u1'))
    const [a, b] = await Promise.all([
      coordinator.run({ path: '/session', method: 'GET' }, perform),
      coordinator.run({ path: '/session', method: 'GET' }, perform),
    ])
    expect(perform).toHaveBeenCalledTimes(1)
    expect(a).toBe(b)
    expect(coordinator.confirmedUserId).toBe('u1')
  })

  it('queues a sign-in behind a read and supersedes the read it overtook', async () => {
    const { coordinator, events } = watched()
    const read = deferred<unknown>()
    const order: string[] = []
    const first = coordinator.run({ path: '/session', method: 'GET' }, async () => (order.push('read'), read.promise))
    await settle()
    const signIn = coordinator.run({ path: '/session', method: 'POST' }, async () => (order.push('post'), session('u2')))
    await settle()
    expect(order).toEqual(['read'])
    read.resolve(session('u1'))
    await expect(first).rejects.toBeInstanceOf(SessionSupersededError)
    await expect(signIn).resolves.toEqual(session('u2'))
    expect(order).toEqual(['read', 'post'])
    expect(events.filter((e) => e.type === 'session')).toHaveLength(1)
    expect(coordinator.confirmedUserId).toBe('u2')
  })

  it('gives a read a 20 second timeout signal and a mutation the caller\'s', async () => {
    vi.useFakeTimers()
    const { coordinator } = watched()
    const signals: (AbortSignal | undefined)[] = []
    const caller = new AbortController()
    const read = coordinator.run({ path: '/session', method: 'GET' }, (signal) => {
      signals.push(signal)
      return new Promise((_resolve, reject) => signal?.addEventListener('abort', () => reject(signal.reason)))
    })
    const failed = expect(read).rejects.toMatchObject({ name: 'TimeoutError' })
    await vi.advanceTimersByTimeAsync(20_000)
    await failed
    await coordinator.run({ path: '/session', method: 'POST', signal: caller.signal }, async (signal) => (signals.push(signal), session('u1')))
    expect(signals[1]).toBe(caller.signal)
  })

  it('rejects the caller at once on abort while the queued job runs on', async () => {
    const { coordinator } = watched()
    const caller = new AbortController()
    const work = deferred<unknown>()
    const call = coordinator.run({ path: '/mfa/verify', method: 'POST', signal: caller.signal }, () => work.promise)
    await Promise.resolve()
    caller.abort()
    await expect(call).rejects.toMatchObject({ name: 'AbortError' })
    work.resolve({ ok: true })
  })

  it.each<[string, string, string, CloudSessionEvent['type'][]]>([
    ['sign-out', 'DELETE', '/session', ['signingOut', 'signedOut']],
    ['account deletion', 'POST', '/account/delete', ['signedOut']],
    ['a second-factor change', 'POST', '/mfa/enroll', ['invalidate']],
  ])('reports a %s', async (_name, method, path, types) => {
    const { coordinator, events } = watched()
    await coordinator.run({ path, method }, async () => ({ done: true }))
    expect(events.map((e) => e.type)).toEqual(types)
    expect(coordinator.confirmedUserId).toBe(method === 'DELETE' || path === '/account/delete' ? null : undefined)
  })

  it('turns a 401 into a failure of a new generation, other failures into one of the same', async () => {
    const { coordinator, events } = watched()
    await coordinator.run({ path: '/session', method: 'GET' }, async () => Promise.reject({ status: 503 })).catch(() => {})
    expect(events).toEqual([{ type: 'failure', generation: 0, error: { status: 503 } }])
    await coordinator.run({ path: '/session', method: 'GET' }, async () => Promise.reject({ status: 401 })).catch(() => {})
    expect(events[1]).toEqual({ type: 'failure', generation: 1, error: { status: 401 } })
    expect(coordinator.confirmedUserId).toBeNull()
  })
})

describe('CloudSessionCoordinator.accept', () => {
  it('accepts a session value once per generation and refuses one from an older generation', () => {
    const { coordinator, events } = watched()
    const value = session('u1')
    expect(coordinator.accept({ user: null })).toBe(false)
    expect(coordinator.accept(value)).toBe(true)
    expect(coordinator.accept(value)).toBe(true)
    expect(coordinator.currentGeneration).toBe(1)
    coordinator.invalidateRemote(false)
    expect(coordinator.accept(value)).toBe(false)
    expect(events.map((e) => e.type)).toEqual(['session', 'session', 'invalidate'])
  })
})

describe('messages from other pages', () => {
  function pageWith() {
    const storage = new Map<string, string>()
    let onStorage: ((key: string | null, value: string | null) => void) | null = null
    const page: CloudPage = {
      events: new EventTarget(),
      storage: { setItem: (k, v) => void storage.set(k, v) },
      hidden: () => false,
      onWake: () => () => {},
      onStorage(listener) {
        onStorage = listener
        return () => (onStorage = null)
      },
    }
    return { page, storage, deliver: (key: string, value: string | null) => onStorage?.(key, value) }
  }

  it.each<[string, unknown, boolean | null]>([
    ['a change', { version: 1, id: 'abcdefgh', kind: 'changed' }, false],
    ['a sign-out', { version: 1, id: 'abcdefgh-1', kind: 'signedOut' }, true],
    ['version 2', { version: 2, id: 'abcdefgh', kind: 'changed' }, null],
    ['an id of 7 characters', { version: 1, id: 'abcdefg', kind: 'changed' }, null],
    ['an id with a space', { version: 1, id: 'abcd efgh', kind: 'changed' }, null],
    ['an unknown kind', { version: 1, id: 'abcdefgh', kind: 'deleted' }, null],
  ])('%s', (_name, message, signedOut) => {
    const { page, deliver } = pageWith()
    const { coordinator, events } = watched(page)
    deliver(SESSION_STORAGE_KEY, JSON.stringify(message))
    deliver('another.key', JSON.stringify(message))
    deliver(SESSION_STORAGE_KEY, '{not json')
    expect(events).toEqual(signedOut === null ? [] : [{ type: 'invalidate', generation: 1, signedOut, remote: true }])
    coordinator.dispose()
  })

  it('ignores an id it has seen, its own messages included, and forgets the oldest after 64', async () => {
    const { page, storage, deliver } = pageWith()
    const { coordinator, events } = watched(page)
    await coordinator.run({ path: '/register', method: 'POST' }, async () => ({ confirmationRequired: true }))
    const own = storage.get(SESSION_STORAGE_KEY)!
    expect(JSON.parse(own)).toMatchObject({ version: 1, kind: 'changed' })
    deliver(SESSION_STORAGE_KEY, own)
    const message = (i: number) => JSON.stringify({ version: 1, id: `message-${i}`, kind: 'changed' })
    for (let i = 0; i < 64; i += 1) deliver(SESSION_STORAGE_KEY, message(i))
    deliver(SESSION_STORAGE_KEY, message(63))
    deliver(SESSION_STORAGE_KEY, own)
    expect(events.filter((e) => e.type === 'invalidate' && e.remote)).toHaveLength(65)
    coordinator.dispose()
  })
})
