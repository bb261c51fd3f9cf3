// The cloud account as the interface shows it: checking, signed in, signed
// out, offline or not configured, driven by the session coordinator's events.
// Only events of the coordinator's current generation count. One account is
// made per page, at start-up, and handed to the store.
import type { CloudClient } from '../../host/services/cloud/cloudClient'
import { CloudError, isAbortError, SessionSupersededError } from '../../host/contract/cloudError'
import { is_cloud_session, type CloudSessionValue, type CloudUser } from '../../host/contract/cloudSessionValue'
import type { CloudSessionCoordinator, CloudSessionEvent } from '../../host/services/cloud/sessionCoordinator'
import type { CloudPage } from '../../host/services/cloud/cloudPage'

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

export interface CloudAccount {
  state(): CloudAccountState
  /** Adds a listener; the first one starts the focus watch and, with the automatic check on, a check. */
  subscribe_cloud_account(listener: (state: CloudAccountState) => void): () => void
  /** Reads the service's configuration and the session; a check of this generation in flight is shared. */
  check_cloud_account(): Promise<void>
  /** A session value a sign-in returned; a value of the wrong shape throws. */
  accept_cloud_session(value: unknown): void
  /** Ends the sign-in on the server. */
  sign_out_cloud(): Promise<unknown>
  set_account_auto_check(options: { auto: boolean }): void
  dispose(): void
}

export interface CloudAccountDeps {
  client: CloudClient
  /** The coordinator of the connection the client calls through. */
  coordinator: CloudSessionCoordinator
  page?: CloudPage | null
  now?: () => number
  /** Whether the first listener starts a check by itself (the web origin's page); the desktop asks first. */
  autoCheck?: boolean
}

const FOCUS_CHECK_GAP_MS = 30_000
export const INITIAL_CLOUD_ACCOUNT: CloudAccountState = { status: 'checking', user: null, session: null, config: null, error: '' }

export function createCloudAccount(deps: CloudAccountDeps): CloudAccount {
  const { coordinator } = deps
  const now = deps.now ?? (() => Date.now())
  let autoCheck = deps.autoCheck ?? true
  // Without the automatic check nothing is asked until someone checks: until then the account reads signed out.
  let state: CloudAccountState = autoCheck ? INITIAL_CLOUD_ACCOUNT : { ...INITIAL_CLOUD_ACCOUNT, status: 'signedOut' }
  let checked = false
  let lastCheckAt = Number.NEGATIVE_INFINITY
  let inFlight: { generation: number; promise: Promise<void> } | null = null
  let pendingSignOut: { generation: number; session: CloudSessionValue | null } | null = null
  const subscribers = new Set<(state: CloudAccountState) => void>()
  let focusWatch: (() => void) | null = null
  let coordinatorWatch: (() => void) | null = null

  function set(next: Partial<CloudAccountState>): void {
    state = { ...state, ...next }
    for (const subscriber of [...subscribers]) subscriber(state)
  }

  const current = (generation: number) => generation === coordinator.currentGeneration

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
    coordinatorWatch ??= coordinator.subscribe(onEvent)
  }

  async function loadConfig(): Promise<CloudConfig> {
    try {
      return await deps.client.request('GET /config', {})
    } catch (error) {
      if (error instanceof CloudError && (error.status === 401 || error.status === 403))
        throw new CloudError(503, 'cloud_config_unavailable', error.retryAfterSeconds !== undefined ? { retryAfterSeconds: error.retryAfterSeconds } : {})
      throw error
    }
  }

  function check_cloud_account(): Promise<void> {
    watchCoordinator()
    checked = true
    const generation = coordinator.currentGeneration
    if (inFlight && inFlight.generation === generation) return inFlight.promise
    lastCheckAt = now()
    const run = async () => {
      try {
        const config = await loadConfig()
        if (!current(generation)) return
        set({ config })
        if (!config.enabled) return set({ status: 'unconfigured' })
        const session = await deps.client.request('GET /session', {})
        if (!current(generation)) return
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

  function onWake(): void {
    if (!(autoCheck || checked) || subscribers.size === 0) return
    if (deps.page?.hidden() || now() - lastCheckAt < FOCUS_CHECK_GAP_MS) return
    void check_cloud_account()
  }

  watchCoordinator()
  return {
    state: () => state,
    subscribe_cloud_account(listener) {
      subscribers.add(listener)
      focusWatch ??= deps.page?.onWake(onWake) ?? null
      if (!checked && autoCheck) void check_cloud_account()
      return () => void subscribers.delete(listener)
    },
    check_cloud_account,
    accept_cloud_session(value) {
      if (!is_cloud_session(value)) throw new CloudError(502, 'invalid_cloud_session')
      coordinator.accept(value)
    },
    sign_out_cloud: () => deps.client.request('DELETE /session', {}),
    set_account_auto_check({ auto }) {
      autoCheck = auto
      if (!auto && state.status === 'checking' && !checked) set({ status: 'signedOut' })
    },
    dispose() {
      subscribers.clear()
      coordinatorWatch?.()
      coordinatorWatch = null
      focusWatch?.()
      focusWatch = null
    },
  }
}
