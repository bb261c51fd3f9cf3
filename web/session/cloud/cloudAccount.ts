// The cloud account as the interface shows it: checking, signed in, signed
// out, offline or not configured, driven by the session coordinator's events.
// Only events of the coordinator's current generation count.
import { cloud_call } from '../../host/services/cloud/cloudCall'
import { CloudError, isAbortError, SessionSupersededError } from '../../host/services/cloud/cloudError'
import { is_cloud_session, type CloudSessionValue, type CloudUser } from '../../host/services/cloud/cloudSessionValue'
import { cloudSessionCoordinator, type CloudSessionEvent } from '../../host/services/cloud/sessionCoordinator'
import { cloudPage } from '../../host/services/cloud/cloudPage'

export type CloudAccountStatus = 'checking' | 'signedIn' | 'signedOut' | 'offline' | 'unconfigured'

export interface CloudConfig {
  enabled: boolean
  [member: string]: unknown
}

export interface CloudAccountState {
  status: CloudAccountStatus
  user: CloudUser | null
  session: CloudSessionValue | null
  config: CloudConfig | null
  /** The code of the last failure; "" when none. */
  error: string
}

const FOCUS_CHECK_GAP_MS = 30_000
const INITIAL: CloudAccountState = { status: 'checking', user: null, session: null, config: null, error: '' }

let state: CloudAccountState = INITIAL
let checked = false
let lastCheckAt = Number.NEGATIVE_INFINITY
let inFlight: { generation: number; promise: Promise<void> } | null = null
let pendingSignOut: { generation: number; session: CloudSessionValue | null } | null = null
const subscribers = new Set<(state: CloudAccountState) => void>()
let autoCheck = true
let focusWatch: (() => void) | null = null
let coordinatorWatch: (() => void) | null = null

export function getCloudAccount(): CloudAccountState {
  return state
}

function set(next: Partial<CloudAccountState>): void {
  state = { ...state, ...next }
  for (const subscriber of [...subscribers]) subscriber(state)
}

const current = (generation: number) => generation === cloudSessionCoordinator.currentGeneration

function takeSession(value: unknown, generation: number): void {
  if (!is_cloud_session(value)) return fail(new CloudError(502, 'invalid_cloud_session'), generation)
  set({ status: value.user ? 'signedIn' : 'signedOut', user: value.user, session: value, error: '' })
}

function fail(error: unknown, generation: number): void {
  if (!current(generation) || error instanceof SessionSupersededError) return
  const code = error instanceof CloudError ? error.code : isAbortError(error) ? 'aborted' : 'network'
  if (error instanceof CloudError && error.status === 401) return set({ status: 'signedOut', user: null, session: null, error: code })
  const transient = !(error instanceof CloudError) || error.status === 0 || error.status === 429 || error.status >= 500
  const signingOut = pendingSignOut !== null && pendingSignOut.generation === generation
  if (transient || state.status === 'checking' || signingOut) {
    const session = signingOut ? pendingSignOut!.session : state.session
    return set({ status: 'offline', session, user: session?.user ?? null, error: code })
  }
  set({ error: code })
}

function onEvent(event: CloudSessionEvent): void {
  if (!current(event.generation)) return
  switch (event.type) {
    case 'session':
      return takeSession(event.value, event.generation)
    case 'signingOut':
      pendingSignOut = { generation: event.generation, session: state.session }
      return set({ status: 'checking', user: null, session: null })
    case 'signedOut':
      return set({ status: 'signedOut', user: null, session: null, error: '' })
    case 'failure':
      return fail(event.error, event.generation)
    case 'invalidate':
      if (event.remote) set({ status: event.signedOut ? 'signedOut' : 'checking', user: null, session: null })
      else set({ status: 'checking' })
      if (autoCheck || checked) void check_cloud_account()
      else if (event.remote && !event.signedOut) set({ status: 'signedOut' })
  }
}

function watchCoordinator(): void {
  coordinatorWatch ??= cloudSessionCoordinator.subscribe(onEvent)
}

async function load_cloud_config(): Promise<CloudConfig> {
  let config: unknown
  try {
    config = await cloud_call('/config')
  } catch (error) {
    if (error instanceof CloudError && (error.status === 401 || error.status === 403))
      throw new CloudError(503, 'cloud_config_unavailable', error.retryAfterSeconds !== undefined ? { retryAfterSeconds: error.retryAfterSeconds } : {})
    throw error
  }
  if (typeof config !== 'object' || config === null || typeof (config as { enabled?: unknown }).enabled !== 'boolean') throw new CloudError(502, 'invalid_cloud_config')
  return config as CloudConfig
}

/** Reads the service's configuration and the session; a check of this generation in flight is shared. */
export function check_cloud_account(): Promise<void> {
  watchCoordinator()
  checked = true
  const generation = cloudSessionCoordinator.currentGeneration
  if (inFlight && inFlight.generation === generation) return inFlight.promise
  lastCheckAt = Date.now()
  const run = async () => {
    try {
      const config = await load_cloud_config()
      if (!current(generation)) return
      set({ config })
      if (!config.enabled) return set({ status: 'unconfigured' })
      const session = await cloud_call('/session')
      if (!current(generation)) return
      if (!is_cloud_session(session)) return fail(new CloudError(502, 'invalid_cloud_session'), generation)
      if (session !== state.session) takeSession(session, generation)
    } catch (error) {
      fail(error, generation)
    }
  }
  const promise = run().finally(() => {
    if (inFlight?.promise === promise) inFlight = null
    if (!current(generation) && state.config === null && subscribers.size > 0) void check_cloud_account()
  })
  inFlight = { generation, promise }
  return promise
}

export function accept_cloud_session(value: unknown): void {
  watchCoordinator()
  if (!is_cloud_session(value)) throw new CloudError(502, 'invalid_cloud_session')
  cloudSessionCoordinator.accept(value)
}

export function sign_out_cloud(): Promise<unknown> {
  watchCoordinator()
  return cloud_call('/session', { method: 'DELETE' })
}

export function set_account_auto_check({ auto }: { auto: boolean }): void {
  autoCheck = auto
  if (!auto && state.status === 'checking' && !checked) set({ status: 'signedOut' })
}

function onWake(): void {
  if (!(autoCheck || checked) || subscribers.size === 0) return
  if (cloudPage()?.hidden() || Date.now() - lastCheckAt < FOCUS_CHECK_GAP_MS) return
  void check_cloud_account()
}

export function subscribe_cloud_account(listener: (state: CloudAccountState) => void): () => void {
  watchCoordinator()
  subscribers.add(listener)
  focusWatch ??= cloudPage()?.onWake(onWake) ?? null
  if (!checked && autoCheck) void check_cloud_account()
  return () => void subscribers.delete(listener)
}

/** Back to the start, for tests. */
export function reset_cloud_account_for_tests(): void {
  state = INITIAL
  checked = false
  lastCheckAt = Number.NEGATIVE_INFINITY
  inFlight = null
  pendingSignOut = null
  subscribers.clear()
  autoCheck = true
  coordinatorWatch?.()
  coordinatorWatch = null
  focusWatch?.()
  focusWatch = null
}
