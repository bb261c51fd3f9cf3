// Automatic sync's rhythm: while sync is on, a tick every 15 s and whenever the browser comes back online or
// the page is shown again (each only while the page is visible and online), and a tick 1.5 s after the last
// local change once the workspace is ready. The window's signals come from the page's start-up as plain
// callbacks; without them (tests, tools) sync ticks only when asked.
import type { CloudSyncService } from '../cloudSync/cloudSyncService'
import type { Timers } from '../shared/timers'

export const SYNC_INTERVAL_MS = 15_000
export const EDIT_SETTLE_MS = 1_500

export interface SyncSignals {
  /** The page is shown. */
  visible(): boolean
  /** The browser came back online, or the page was shown or hidden; returns the stop. */
  onWake(listener: () => void): () => void
}

export interface SyncRhythmDeps {
  sync: CloudSyncService
  signals: SyncSignals
  online(): boolean
  timers: Timers
  /** The workspace as far as sync waits for it: loaded and idle, and its change counter. */
  workspace(): { ready: boolean; revision: number }
  /** Store changes; returns the stop. */
  subscribe(listener: () => void): () => void
}

/** Starts the rhythm; returns the stop. */
export function startSyncRhythm(deps: SyncRhythmDeps): () => void {
  const { sync, signals, timers } = deps
  let interval: unknown = null
  let settle: unknown = null
  let stopWake: (() => void) | null = null
  let settleKey = ''

  const tickWhenSeen = () => {
    if (signals.visible() && deps.online()) void sync.tick()
  }
  const every = () => {
    interval = timers.setTimeout(() => {
      tickWhenSeen()
      every()
    }, SYNC_INTERVAL_MS)
  }
  const clearSettle = () => {
    if (settle !== null) timers.clearTimeout(settle)
    settle = null
  }

  function review(): void {
    const enabled = sync.view().enabled
    if (enabled && interval === null) {
      every()
      stopWake = signals.onWake(tickWhenSeen)
    } else if (!enabled && interval !== null) {
      timers.clearTimeout(interval)
      interval = null
      stopWake?.()
      stopWake = null
    }
    // A change of the workspace (or of sync or readiness) starts the pause over.
    const { ready, revision } = deps.workspace()
    const key = `${enabled}|${ready}|${revision}`
    if (key === settleKey) return
    settleKey = key
    clearSettle()
    if (enabled && ready)
      settle = timers.setTimeout(() => {
        settle = null
        if (deps.online()) void sync.tick()
      }, EDIT_SETTLE_MS)
  }

  const stops = [sync.subscribe(review), deps.subscribe(review)]
  review()
  return () => {
    for (const stop of stops) stop()
    if (interval !== null) timers.clearTimeout(interval)
    interval = null
    stopWake?.()
    stopWake = null
    clearSettle()
  }
}
