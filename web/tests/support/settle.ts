// Waiting for the work a test has set going, on the real event loop whether or not the test fakes the
// clock: the loop's own functions are taken when this module loads, before a test can fake them.
import type { PlannerStore } from '../../session/store/store'

const realSetTimeout = globalThis.setTimeout
const realNow = Date.now

/**
 * Lets the work in flight run out: `rounds` turns of the real event loop, each through its timers, so
 * that a call's awaits, a double's zero-delay answers, the store's commits over a recovery double and a
 * message channel's hand-offs all get their turn. A faked clock does not move; a state that takes longer
 * is waited for with `until`.
 */
export async function settle(rounds = 30): Promise<void> {
  for (let i = 0; i < rounds; i++) await new Promise((resolve) => realSetTimeout(resolve, 0))
}

// A bound on a wait that never ends, far above what any awaited state takes on a loaded machine.
const UNTIL_LIMIT_MS = 10_000

/** Waits until `done()` holds, looking at every real millisecond; fails naming `what` after 10 s. */
export async function until(done: () => boolean, what = 'the awaited state'): Promise<void> {
  const deadline = realNow() + UNTIL_LIMIT_MS
  while (!done()) {
    if (realNow() > deadline) throw new Error(`${what} did not come within ${UNTIL_LIMIT_MS} ms`)
    await new Promise((resolve) => realSetTimeout(resolve, 1))
  }
}

/** Waits until the store has no recovery read or commit in flight. */
export function idle(store: PlannerStore): Promise<void> {
  return until(() => !store.getState().recovery.busy && !store.getState().recovery.committing, 'an idle recovery copy')
}
