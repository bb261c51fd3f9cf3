// What the end-to-end runner (tests/e2e/runner.mjs) and the browser runner (web/tests/browser/run.mjs,
// run_suites.mjs, durations.mjs) do alike with their cases: run them in lanes, the longest first, each
// within a bound; name every case that needed a second run; keep each case's time for the next run's order.

/** `promise`, or a rejection with `message` once `ms` have passed. */
export function withTimeout(promise, ms, message) {
  let timer
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(message)), ms)
  })
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer))
}

/**
 * `items` the longest first by `seconds(item)` (a time from a whole run): a long one taken last would
 * leave its lane running alone at the end. One without a time (new or renamed) starts first, as it may
 * be long; `tie` orders items of equal times (by default they keep their order).
 */
export const longestFirst = (items, seconds, tie = () => 0) => items.toSorted((a, b) => (seconds(b) ?? Infinity) - (seconds(a) ?? Infinity) || tie(a, b))

/**
 * Runs `run(item, lane)` for every item of `queue`, taken from its front by `count` lanes side by side (at
 * most one for each item). `open()` makes what a lane owns (its display), handed to `run` as `lane`, and
 * `close(lane)` ends it when the lane has run out of items.
 */
export async function inLanes(queue, count, run, { open = async () => ({}), close = async () => {} } = {}) {
  const lane = async () => {
    const own = await open()
    try {
      for (let item = queue.shift(); item; item = queue.shift()) await run(item, own)
    } finally {
      await close(own)
    }
  }
  await Promise.all(Array.from({ length: Math.max(1, Math.min(queue.length, count)) }, lane))
}

/** The line that says how many cases needed a second run, and which ("N cases ran again: …"). */
export const ranAgainLine = (names) => `${names.length} ${names.length === 1 ? 'case' : 'cases'} ran again${names.length > 0 ? `: ${names.join('; ')}` : ''}`

/**
 * `times` (seconds by name) with the `measured` times (milliseconds by name) of a run, rounded to seconds:
 * a name the run does not hold keeps its time, and one no longer in `known` is dropped; the longest first.
 */
export function mergeTimes(times, measured, known) {
  const merged = { ...times }
  for (const [name, ms] of measured) merged[name] = Math.round(ms / 1000)
  return Object.fromEntries(Object.entries(merged).filter(([name]) => known.has(name)).sort(([, a], [, b]) => b - a))
}
