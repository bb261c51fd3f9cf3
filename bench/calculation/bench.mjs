// The calculation benchmark: a 500-unit calculation with the real packing worker in Debian's Chromium,
// on the calculation test's fixture page. Prints one JSON line: the run's time and the longest
// main-thread task from the click until the result is committed (medians of 3 runs after a warm-up).
import { openFixture } from '../../web/tests/browser/loopback.mjs'

const ROUNDS = 3
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]

const fixture = await openFixture('calculation')
try {
  const context = await fixture.browser.newContext({ locale: 'en-US' })
  const page = await context.newPage()
  await page.goto(`${fixture.origin}/calculation/index.html`)
  await page.waitForFunction(() => window.__ready === true)
  const runs = []
  for (let r = 0; r <= ROUNDS; r++) {
    const before = await page.evaluate(() => ({ commits: window.__calc.commits(), at: performance.now() }))
    await page.getByRole('button', { name: r === 0 ? 'Calculate loading' : 'Recalculate' }).click()
    await page.waitForFunction((n) => window.__calc.commits() === n + 1, before.commits, { timeout: 120_000 })
    const { tasks, times } = await page.evaluate(() => ({ tasks: window.__calc.longTasks(), times: window.__calc.runTimes() }))
    const longest = Math.max(0, ...tasks.filter((t) => t.start + t.duration >= before.at).map((t) => t.duration))
    if (r > 0) runs.push({ runMs: times.at(-1), longestTaskMs: longest })
  }
  console.log(JSON.stringify({ runMs500: Math.round(median(runs.map((x) => x.runMs))), longestTaskMs: Math.round(median(runs.map((x) => x.longestTaskMs))) }))
} finally {
  await fixture.stop()
}
