// The desktop's cloud performer and its page-side copy of the host's session
// record. Records are ordered by the host's epoch, which only moves forward;
// a record this page's own sign-in calls produced never counts as a change
// from elsewhere, while a record moved by anything else (another window, the
// host's own rules) invalidates what the page believes about the session.
import type { DesktopBridge } from '../../contract/commandMap'
import type { CloudSessionState, CommandOutcome } from '../../contract/hostTypes'
import { abortReason, CloudError, SessionSupersededError } from '../../contract/cloudError'
import { check_cloud_route } from './cloudRoute'
import type { CloudPerformer, PerformerReply, PerformerRequest } from './cloudCall'
import { map_cloud_error } from './mapCloudError'
import type { CloudSessionCoordinator } from './sessionCoordinator'
import { is_cloud_session } from '../../contract/cloudSessionValue'

const OWN_LIMIT = 64

type Source = 'own' | 'event'
type SessionListener = (record: CloudSessionState) => void

export class DesktopCloudSession {
  current: CloudSessionState
  remember = false
  private readonly own: number[]
  private authorityRequests = 0
  private deferred: CloudSessionState | null = null
  private readonly listeners = new Set<SessionListener>()

  constructor(
    initial: CloudSessionState,
    private readonly coordinator: Pick<CloudSessionCoordinator, 'invalidateRemote'>,
  ) {
    this.current = initial
    this.own = [initial.epoch]
  }

  subscribe(listener: SessionListener): () => void {
    this.listeners.add(listener)
    return () => void this.listeners.delete(listener)
  }

  adopt(record: CloudSessionState, source: Source): void {
    if (record.epoch < this.current.epoch) return
    if (source === 'event' && this.authorityRequests > 0) {
      if (!this.deferred || record.epoch >= this.deferred.epoch) this.deferred = record
      return
    }
    const previous = this.current
    this.current = record
    if (source === 'own') {
      this.own.push(record.epoch)
      if (this.own.length > OWN_LIMIT) this.own.shift()
    } else if (record.epoch !== previous.epoch && !this.own.includes(record.epoch)) {
      this.coordinator.invalidateRemote(record.state === 'signedOut')
    }
    for (const listener of [...this.listeners]) listener(record)
  }

  beginAuthority(): void {
    this.authorityRequests += 1
  }

  finishAuthority(record: CloudSessionState | null, source: Source = 'own'): void {
    this.authorityRequests -= 1
    if (record) {
      if (this.deferred && this.deferred.epoch <= record.epoch) this.deferred = null
      this.adopt(record, source)
    }
    if (this.authorityRequests === 0 && this.deferred) {
      const held = this.deferred
      this.deferred = null
      this.adopt(held, 'event')
    }
  }
}

export interface DesktopCloudController {
  session(): CloudSessionState
  subscribe(listener: SessionListener): () => void
  setRemember(flag: boolean): void
  remember(): boolean
  /** Drops the saved sign-in here without telling the server. */
  forgetDevice(reason: 'user'): Promise<CloudSessionState>
  /** Sweeps pending keychain deletions, then re-reads the host's record. */
  refresh(): Promise<CloudSessionState>
  dispose(): void
}

/** The controller as the shell object hands it out: `start` runs the first account check. */
export interface CloudPort extends DesktopCloudController {
  start(): void
}

export interface DesktopCloud {
  performer: CloudPerformer
  controller: DesktopCloudController
  receive(record: CloudSessionState): void
}

type CloudReply = CommandOutcome<{ status: number; body: unknown; retryAfterSeconds?: number; epoch: number; session: CloudSessionState }>

export function create_desktop_cloud(
  bridge: DesktopBridge,
  initialSession: CloudSessionState,
  coordinator: Pick<CloudSessionCoordinator, 'invalidateRemote' | 'accept'>,
): DesktopCloud {
  const store = new DesktopCloudSession(initialSession, coordinator)

  const performer = async (request: PerformerRequest): Promise<PerformerReply> => {
    const { signal } = request
    if (signal?.aborted) throw abortReason(signal)
    const route = check_cloud_route(request.path, request.method)
    if (!route) throw new CloudError(400, 'route_not_allowed')
    const requestId = crypto.randomUUID()
    const authority = route.rule.cookieAuthority
    const onAbort = () => void bridge.invoke('cloud_abort', { requestId }).catch(() => {})
    signal?.addEventListener('abort', onAbort, { once: true })
    if (authority) store.beginAuthority()
    let reply: CloudReply
    try {
      reply = (await bridge.invoke('cloud_request', {
        requestId,
        epoch: store.current.epoch,
        method: request.method,
        path: route.path,
        expectedActor: request.expectedActor,
        protocol: '2',
        ...(route.query ? { query: route.query } : {}),
        ...(request.organization ? { organization: request.organization } : {}),
        ...(request.body !== undefined ? { body: request.body } : {}),
        ...(authority && request.method === 'POST' ? { remember: store.remember } : {}),
      })) as CloudReply
    } catch {
      signal?.removeEventListener('abort', onAbort)
      if (authority) await finishWithHostRecord()
      throw new CloudError(0, 'network')
    }
    signal?.removeEventListener('abort', onAbort)
    if (authority) {
      if (reply.ok) store.finishAuthority(reply.value.session, 'own')
      else await finishWithHostRecord()
    }
    if (!reply.ok) throw 'cancelled' in reply ? abortReason(signal) : map_cloud_error(reply.error)
    const { value } = reply
    if (!authority) store.adopt(value.session, 'event')
    if (value.session.epoch < store.current.epoch) throw new SessionSupersededError()
    return {
      status: value.status,
      ok: value.status >= 200 && value.status <= 299,
      data: value.body,
      retryAfter: value.retryAfterSeconds !== undefined ? String(value.retryAfterSeconds) : null,
    }
  }

  // After a failed cookie-authority call the host's record may still have moved.
  async function finishWithHostRecord(): Promise<void> {
    let record: CloudSessionState | null = null
    try {
      record = await bridge.invoke('cloud_session')
    } catch {
      record = null
    }
    store.finishAuthority(record, 'event')
  }

  const controller: DesktopCloudController = {
    session: () => store.current,
    subscribe: (listener) => store.subscribe(listener),
    setRemember: (flag) => void (store.remember = flag),
    remember: () => store.remember,
    async forgetDevice(reason) {
      store.beginAuthority()
      let record: CloudSessionState
      try {
        record = await bridge.invoke('cloud_forget', { reason })
      } catch (error) {
        store.finishAuthority(null)
        throw error
      }
      store.finishAuthority(record, 'own')
      if (record.epoch < store.current.epoch) throw new SessionSupersededError()
      const signedOut = { user: null, organizations: [] }
      if (is_cloud_session(signedOut)) coordinator.accept(signedOut)
      return record
    },
    async refresh() {
      await bridge.invoke('vault_status').catch(() => {})
      store.adopt(await bridge.invoke('cloud_session'), 'event')
      return store.current
    },
    dispose() {},
  }

  return { performer, controller, receive: (record) => store.adopt(record, 'event') }
}

/** Sync resumes by itself only for a remembered sign-in of the account the binding belongs to. */
export function should_resume_sync(session: CloudSessionState, binding: { userId: string } | null): boolean {
  return session.state === 'signedIn' && session.remembered && !!session.userId && binding !== null && binding.userId === session.userId
}
