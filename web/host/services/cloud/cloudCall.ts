// The cloud connection, the page's one way to the cloud service: its call hands the
// request to the connection's performer (the desktop's bridge performer, or a fetch
// of the web origin's proxy), turns failures into CloudError, queues the calls that
// change the session through the connection's coordinator, and drops answers that a
// change of session overtook.
import { UUID_FORM } from '../../contract/cloudRoutes'
import { abortReason, CloudError, SessionSupersededError } from '../../contract/cloudError'
import { createClientUpdateFlag, type ClientUpdateFlag } from './clientUpdate'
import { CloudSessionCoordinator } from './sessionCoordinator'
import type { CloudPage } from './cloudPage'

export interface PerformerRequest {
  method: string
  path: string
  body: unknown
  organization: string | null
  signal: AbortSignal | undefined
  expectedActor: string | null
}

export interface PerformerReply {
  status: number
  ok: boolean
  data: unknown
  /** The Retry-After text, or null. */
  retryAfter: string | null
}

export type CloudPerformer = (request: PerformerRequest) => Promise<PerformerReply>

export interface CloudCallOptions {
  method?: string
  body?: unknown
  organization?: string | null
  signal?: AbortSignal
}

const MAX_RETRY_SECONDS = 3600
const SESSION_CHANGING = new Set(['/register', '/verify', '/password/update', '/account/delete'])

export async function web_cloud_performer(request: PerformerRequest): Promise<PerformerReply> {
  const headers: Record<string, string> = { Accept: 'application/json', 'X-Stowra-Protocol': '2' }
  if (request.body !== undefined) headers['Content-Type'] = 'application/json'
  if (request.organization) headers['X-Organization-Id'] = request.organization
  let response: Response
  try {
    response = await fetch(`/api/cloud${request.path}`, {
      method: request.method,
      headers,
      credentials: 'same-origin',
      cache: 'no-store',
      ...(request.signal ? { signal: request.signal } : {}),
      ...(request.body !== undefined ? { body: JSON.stringify(request.body) } : {}),
    })
  } catch {
    if (request.signal?.aborted) throw abortReason(request.signal)
    throw new CloudError(0, 'network')
  }
  let data: unknown
  try {
    data = await response.json()
  } catch {
    if (request.signal?.aborted) throw abortReason(request.signal)
    throw new CloudError(response.status, 'unavailable')
  }
  return { status: response.status, ok: response.ok, data, retryAfter: response.headers.get('Retry-After') }
}

export function is_session_changing_path(path: string, method: string): boolean {
  if (path === '/session') return true
  if (method.toUpperCase() === 'GET') return false
  return SESSION_CHANGING.has(path) || path.startsWith('/mfa/')
}

/** Whole seconds to wait, 1 to 3600, from a Retry-After text or else the body's number. */
export function retry_after_seconds(retryAfter: string | null, data: unknown, now: number = Date.now()): number | undefined {
  let seconds = Number.NaN
  const text = retryAfter?.trim() ?? ''
  if (/^\d+$/.test(text)) seconds = Number(text)
  else if (text !== '') seconds = Math.ceil((Date.parse(text) - now) / 1000)
  if (!(Number.isFinite(seconds) && seconds > 0)) {
    const fromBody = typeof data === 'object' && data !== null ? (data as { retryAfterSeconds?: unknown }).retryAfterSeconds : undefined
    seconds = typeof fromBody === 'number' ? fromBody : Number.NaN
  }
  return Number.isFinite(seconds) && seconds > 0 ? Math.min(MAX_RETRY_SECONDS, Math.ceil(seconds)) : undefined
}

function member(data: unknown, name: string): unknown {
  return typeof data === 'object' && data !== null ? (data as Record<string, unknown>)[name] : undefined
}

export type CloudCall = (path: string, options?: CloudCallOptions) => Promise<unknown>

/** One connection to the cloud service, made once per page life and handed to what calls the cloud. */
export interface CloudConnection {
  call: CloudCall
  coordinator: CloudSessionCoordinator
  clientUpdate: ClientUpdateFlag
}

export interface CloudConnectionParts {
  /** The web origin's fetch unless given. */
  performer?: CloudPerformer
  /** Where the cloud's page events go and other pages are heard; none, and they stay quiet. */
  page?: CloudPage | null
  /** The coordinator a performer was made over; a new one over the page unless given. */
  coordinator?: CloudSessionCoordinator
}

function failureOf(reply: PerformerReply, page: CloudPage | null, clientUpdate: ClientUpdateFlag): CloudError {
  const code = typeof member(reply.data, 'code') === 'string' ? (member(reply.data, 'code') as string) : 'request_failed'
  if (code === 'client_update_required') clientUpdate.mark()
  if (code === 'mfa_required' || code === 'mfa_step_up_required')
    page?.events.dispatchEvent(new CustomEvent('stowra-cloud-mfa-required', { detail: { stepUp: code === 'mfa_step_up_required' } }))
  const retryAfterSeconds = retry_after_seconds(reply.retryAfter, reply.data)
  const expected = member(reply.data, 'expectedUserId')
  const expectedUserId = code === 'auth_session_pending' && typeof expected === 'string' && UUID_FORM.test(expected) ? expected : undefined
  return new CloudError(reply.status, code, {
    ...(retryAfterSeconds !== undefined ? { retryAfterSeconds } : {}),
    ...(expectedUserId !== undefined ? { expectedUserId } : {}),
  })
}

function isCode(error: unknown, code: string): boolean {
  return error instanceof CloudError && error.code === code
}

export function createCloudConnection({ performer = web_cloud_performer, page = null, coordinator = new CloudSessionCoordinator(page) }: CloudConnectionParts = {}): CloudConnection {
  const clientUpdate = createClientUpdateFlag()
  const call: CloudCall = (path, options = {}) => cloud_call(path, options, { performer, page, coordinator, clientUpdate })
  return { call, coordinator, clientUpdate }
}

interface CallParts {
  performer: CloudPerformer
  page: CloudPage | null
  coordinator: CloudSessionCoordinator
  clientUpdate: ClientUpdateFlag
}

async function cloud_call(path: string, options: CloudCallOptions, parts: CallParts): Promise<unknown> {
  const { performer, page, coordinator, clientUpdate } = parts
  const method = (options.method ?? 'GET').toUpperCase()
  const generation = coordinator.currentGeneration
  const actor = coordinator.confirmedUserId
  const attempt = async (signal: AbortSignal | undefined = options.signal): Promise<unknown> => {
    const reply = await performer({
      method,
      path,
      body: options.body,
      organization: options.organization ?? null,
      signal,
      expectedActor: typeof actor === 'string' ? actor : null,
    })
    if (reply.ok) return reply.data
    throw failureOf(reply, page, clientUpdate)
  }

  if (is_session_changing_path(path, method)) return coordinator.run({ path, method, signal: options.signal }, attempt)
  if (method === 'GET' && (path === '/config' || path === '/capabilities')) return attempt()

  const checked = async (): Promise<unknown> => {
    const value = await attempt()
    if (coordinator.currentGeneration !== generation) throw new SessionSupersededError()
    return value
  }
  try {
    return await checked()
  } catch (error) {
    if (error instanceof SessionSupersededError) throw error
    if (!isCode(error, 'session_refresh_required')) {
      coordinator.reportUnauthorized(error, generation)
      throw error
    }
    if (coordinator.currentGeneration !== generation) throw new SessionSupersededError()
    const session = await cloud_call('/session', options.signal ? { signal: options.signal } : {}, parts)
    const user = member(session, 'user')
    if (coordinator.currentGeneration !== generation || typeof actor !== 'string' || member(user, 'id') !== actor) throw new SessionSupersededError()
    if (method !== 'GET') {
      page?.events.dispatchEvent(new Event('stowra-cloud-retry-required'))
      throw new CloudError(409, 'session_refreshed_retry')
    }
    try {
      return await checked()
    } catch (again) {
      if (!isCode(again, 'session_refresh_required')) coordinator.reportUnauthorized(again, generation)
      throw again
    }
  }
}
