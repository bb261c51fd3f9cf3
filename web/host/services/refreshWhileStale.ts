// While the keychain still holds an old record the app could not delete, or is locked or refuses the app,
// the page re-reads the key and cloud statuses whenever the user comes back to the window: the host's
// status read sweeps pending deletions, so an unlocked keychain is cleaned up without a restart.
import type { CloudSessionState, CredentialStatus } from '../contract/hostTypes'
import type { AiCredentialPort } from './aiCredentialPort'

/** The least of the cloud session controller this needs. */
export interface StaleCloudSession {
  session(): Pick<CloudSessionState, 'staleVaultRecord'> | null
  /** Calls back on every change of the session record; returns the stop. */
  subscribe(listener: () => void): () => void
  /** Sends `vault_status`, then re-reads the cloud session; failures are its own. */
  refresh(): Promise<unknown>
}

export interface RefreshWhileStaleParts {
  port: Pick<AiCredentialPort, 'credential' | 'subscribe' | 'refresh'>
  cloud: StaleCloudSession | null
  /** Calls back when the window gains focus or the document becomes visible; returns the stop. */
  watchWake(onWake: () => void): () => void
  now(): number
}

const MIN_GAP_MS = 2000

export function staleCondition(credential: CredentialStatus | null, cloud: StaleCloudSession | null): boolean {
  const keyStale = credential !== null && (credential.staleVaultRecord !== undefined || credential.vault.state === 'locked' || credential.vault.state === 'denied')
  return keyStale || cloud?.session()?.staleVaultRecord !== undefined
}

/** Starts watching; returns the function that stops it. */
export function refreshWhileStale({ port, cloud, watchWake, now }: RefreshWhileStaleParts): () => void {
  let last = Number.NEGATIVE_INFINITY
  let stopWake: (() => void) | null = null
  let stopped = false

  const refresh = () => {
    const at = now()
    if (at - last < MIN_GAP_MS) return
    last = at
    void Promise.allSettled([port.refresh(), cloud ? cloud.refresh() : Promise.resolve()]).then(evaluate)
  }

  function evaluate(): void {
    if (stopped) return
    const active = staleCondition(port.credential(), cloud)
    if (active && stopWake === null) {
      stopWake = watchWake(refresh)
      refresh()
    } else if (!active && stopWake !== null) {
      stopWake()
      stopWake = null
    }
  }

  // A sign-in record can turn stale after the start (a sign-out whose keychain deletion failed), so the
  // cloud session is followed as closely as the key status.
  const unsubscribe = port.subscribe(evaluate)
  const unsubscribeCloud = cloud?.subscribe(evaluate) ?? (() => {})
  evaluate()
  return () => {
    stopped = true
    unsubscribe()
    unsubscribeCloud()
    stopWake?.()
    stopWake = null
  }
}
