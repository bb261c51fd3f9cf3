// Orders the calls that change the cloud session, across overlapping calls of
// this page and across the pages of the same origin, and tells every listener
// when what it believes about the session no longer holds. Each change of
// session raises `generation`; answers of an older generation are dropped.
import { abortReason, SessionSupersededError, type CloudError } from '../../contract/cloudError'
import type { CloudPage } from './cloudPage'

export const SESSION_CHANNEL = 'stowra-cloud-session-v1'
export const SESSION_STORAGE_KEY = 'stowra.cloud-session-change.v1'
const READ_TIMEOUT_MS = 20_000
const SEEN_LIMIT = 64
const MESSAGE_ID = /^[A-Za-z0-9_-]{8,100}$/

export type CloudSessionEvent =
  | { type: 'session'; generation: number; value: unknown }
  | { type: 'signingOut'; generation: number }
  | { type: 'signedOut'; generation: number }
  | { type: 'failure'; generation: number; error: unknown }
  | { type: 'invalidate'; generation: number; signedOut: boolean; remote: boolean }

export interface SessionChangeMessage {
  version: 1
  id: string
  kind: 'changed' | 'signedOut'
}

export interface CoordinatedRequest {
  path: string
  method: string
  signal?: AbortSignal | undefined
}

/** The body of GET /session: an object with `user` and an array `organizations`. */
export function is_session_value(value: unknown): value is { user: unknown; organizations: unknown[] } {
  return typeof value === 'object' && value !== null && 'user' in value && Array.isArray((value as { organizations?: unknown }).organizations)
}

function statusOf(error: unknown): number | undefined {
  if (typeof error !== 'object' || error === null) return undefined
  const { status } = error as Partial<CloudError>
  return typeof status === 'number' ? status : undefined
}

/** Settles with `promise`, or rejects at once when `signal` aborts (the promise itself runs on). */
export function raceSignal<T>(promise: Promise<T>, signal: AbortSignal | undefined): Promise<T> {
  if (!signal) return promise
  if (signal.aborted) return Promise.reject(abortReason(signal))
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => reject(abortReason(signal))
    signal.addEventListener('abort', onAbort, { once: true })
    promise.then(
      (value) => {
        signal.removeEventListener('abort', onAbort)
        resolve(value)
      },
      (error: unknown) => {
        signal.removeEventListener('abort', onAbort)
        reject(error)
      },
    )
  })
}

// A timeout signal on the page's timers (AbortSignal.timeout ignores faked clocks).
function timeoutSignal(ms: number): { signal: AbortSignal; clear(): void } {
  const controller = new AbortController()
  const handle = setTimeout(() => controller.abort(new DOMException('The operation timed out.', 'TimeoutError')), ms)
  return { signal: controller.signal, clear: () => clearTimeout(handle as Parameters<typeof clearTimeout>[0]) }
}

function messageId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID()
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 12)}`
}

export class CloudSessionCoordinator {
  private generation = 0
  private queue: Promise<unknown> = Promise.resolve()
  private readonly reads = new Map<number, Promise<unknown>>()
  private readonly listeners = new Set<(event: CloudSessionEvent) => void>()
  private results = new WeakMap<object, number>()
  private channel: BroadcastChannel | null = null
  private listening = false
  private readonly seen: string[] = []
  private stopStorage: (() => void) | null = null
  private userId: string | null | undefined = undefined

  /** Without a page it neither hears nor tells the other pages of the origin. */
  constructor(private readonly page: CloudPage | null = null) {}

  get currentGeneration(): number {
    return this.generation
  }

  /** undefined: unknown; null: signed out; text: the account the last session named. */
  get confirmedUserId(): string | null | undefined {
    return this.userId
  }

  subscribe(listener: (event: CloudSessionEvent) => void): () => void {
    this.listen()
    this.listeners.add(listener)
    return () => void this.listeners.delete(listener)
  }

  reportUnauthorized(error: unknown, generation: number): void {
    if (generation !== this.generation || statusOf(error) !== 401) return
    this.generation += 1
    this.emit({ type: 'failure', generation: this.generation, error })
  }

  accept(value: unknown): boolean {
    if (!is_session_value(value)) return false
    const known = this.results.get(value)
    if (known !== undefined && known !== this.generation) return false
    if (known === undefined) this.generation += 1
    this.results.set(value, this.generation)
    this.emit({ type: 'session', generation: this.generation, value })
    return true
  }

  invalidateRemote(signedOut: boolean): void {
    this.generation += 1
    this.emit({ type: 'invalidate', generation: this.generation, signedOut, remote: true })
  }

  run(request: CoordinatedRequest, perform: (signal: AbortSignal | undefined) => Promise<unknown>): Promise<unknown> {
    this.listen()
    const { signal } = request
    if (signal?.aborted) return Promise.reject(abortReason(signal))
    const method = request.method.toUpperCase()
    const mutation = method !== 'GET' && method !== 'HEAD'
    const signOut = method === 'DELETE' && request.path === '/session'
    const deletion = request.path === '/account/delete'
    if (mutation) this.generation += 1
    const generation = this.generation
    if (signOut) this.emit({ type: 'signingOut', generation })
    if (!mutation) {
      const shared = this.reads.get(generation)
      if (shared) return raceSignal(shared, signal)
    }

    const job = async (): Promise<unknown> => {
      if (this.generation !== generation) throw new SessionSupersededError()
      if (mutation && signal?.aborted) throw abortReason(signal)
      const timeout = mutation ? null : timeoutSignal(READ_TIMEOUT_MS)
      let value: unknown
      try {
        value = await perform(mutation ? signal : timeout?.signal)
      } catch (error) {
        if (!(error instanceof SessionSupersededError)) {
          if (mutation) this.broadcast('changed')
          if (this.generation === generation) {
            if (statusOf(error) === 401) this.reportUnauthorized(error, generation)
            else this.emit({ type: 'failure', generation, error })
          }
        }
        throw error
      } finally {
        timeout?.clear()
      }
      if (is_session_value(value)) this.results.set(value, generation)
      if (mutation) this.broadcast(signOut || deletion ? 'signedOut' : 'changed')
      if (this.generation !== generation) throw new SessionSupersededError()
      if (signOut || deletion) {
        if (deletion) this.page?.events.dispatchEvent(new Event('stowra-cloud-account-deleted'))
        this.emit({ type: 'signedOut', generation })
      } else if (is_session_value(value)) {
        this.emit({ type: 'session', generation, value })
      } else if (mutation) {
        this.emit({ type: 'invalidate', generation, signedOut: false, remote: false })
      }
      return value
    }

    const locked = () => (typeof navigator !== 'undefined' && navigator.locks ? navigator.locks.request(SESSION_CHANNEL, { mode: 'exclusive' }, job) : job())
    const chained = this.queue.then(locked, locked)
    this.queue = chained.catch(() => {})
    if (!mutation) {
      this.reads.set(generation, chained)
      const forget = () => {
        if (this.reads.get(generation) === chained) this.reads.delete(generation)
      }
      chained.then(forget, forget)
    }
    return raceSignal(chained, signal)
  }

  dispose(): void {
    this.channel?.close()
    this.channel = null
    this.stopStorage?.()
    this.stopStorage = null
    this.listeners.clear()
    this.listening = false
  }

  /** A message of another page of this origin. */
  receive(message: unknown): void {
    if (typeof message !== 'object' || message === null) return
    const { version, id, kind } = message as Partial<SessionChangeMessage>
    if (version !== 1 || typeof id !== 'string' || !MESSAGE_ID.test(id)) return
    if (kind !== 'changed' && kind !== 'signedOut') return
    if (this.seen.includes(id)) return
    this.remember(id)
    this.invalidateRemote(kind === 'signedOut')
  }

  private emit(event: CloudSessionEvent): void {
    if (event.type === 'session') {
      const user = (event.value as { user?: unknown }).user
      if (user !== undefined) {
        const id = typeof user === 'object' && user !== null ? (user as { id?: unknown }).id : undefined
        this.userId = typeof id === 'string' ? id : null
      }
    } else if (event.type === 'signedOut' || event.type === 'signingOut' || (event.type === 'failure' && statusOf(event.error) === 401)) {
      this.userId = null
    } else if (event.type === 'invalidate' && event.remote) {
      this.userId = undefined
    }
    for (const listener of [...this.listeners]) listener(event)
  }

  private remember(id: string): void {
    this.seen.push(id)
    if (this.seen.length > SEEN_LIMIT) this.seen.shift()
  }

  private broadcast(kind: SessionChangeMessage['kind']): void {
    const message: SessionChangeMessage = { version: 1, id: messageId(), kind }
    this.remember(message.id)
    try {
      this.channel?.postMessage(message)
    } catch {
      // Other pages then miss this change; this one goes on.
    }
    try {
      this.page?.storage?.setItem(SESSION_STORAGE_KEY, JSON.stringify(message))
    } catch {
      // As above.
    }
  }

  private listen(): void {
    const { page } = this
    if (this.listening || !page) return
    this.listening = true
    try {
      this.channel = new BroadcastChannel(SESSION_CHANNEL)
      this.channel.onmessage = (event: MessageEvent<unknown>) => this.receive(event.data)
    } catch {
      this.channel = null
    }
    this.stopStorage = page.onStorage((key, value) => {
      if (key !== SESSION_STORAGE_KEY || value === null) return
      try {
        this.receive(JSON.parse(value))
      } catch {
        // Not a message of ours.
      }
    })
  }
}

