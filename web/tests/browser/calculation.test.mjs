// Calculation runs with the real packing worker in Debian's Chromium, against a Vite-built fixture page
// served from loopback under the application's policy: a 500-unit calculation is committed, a second run is
// cancelled part way through by the calculate button, and the main thread is never blocked by the solver.
// Run: node --test tests/browser/calculation.test.mjs (in web/).
import assert from 'node:assert/strict'
import { before, describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'

const RUN_LIMIT_MS = 120_000
// The page must never wait for the solver: a 500-unit solve on the main thread blocks it for seconds. The
// goal for the page's own work around a run (200 ms at most) is measured by `bench/run calculation`; this
// bound only tells a solver on the main thread from a busy machine.
const MAX_BLOCK_MS = 1000
// The second run is cancelled a quarter of the first run's time after it starts: on a loaded machine one
// run of the same job takes up to twice as long as the next, and a cancel at half the first run's time
// could come after the second had ended.
const CANCEL_AT = 1 / 4

const fixture = fixtureSuite('calculation')
let page

before(async () => ({ page } = await fixture.open()))

const commits = () => page.evaluate(() => window.__calc.commits())

describe('calculation runs in Chromium', () => {
  it('calculates 500 units, cancels a second run half way, and keeps the page responsive', { timeout: 3 * RUN_LIMIT_MS }, async () => {
    await page.getByRole('button', { name: 'Calculate loading' }).click()
    await page.getByRole('button', { name: 'Cancel' }).waitFor()
    await page.waitForFunction(() => window.__calc.commits() === 1, null, { timeout: RUN_LIMIT_MS })
    const [duration] = await page.evaluate(() => window.__calc.runTimes())
    const [notice] = await page.evaluate(() => window.__calc.notices())
    assert.match(notice, /^(All 500 places placed|Placed \d+ of 500\. Check remaining places\.)$/)

    await page.getByRole('button', { name: 'Recalculate' }).click()
    assert.ok(await page.evaluate((ms) => window.__calc.cancelAfter(ms), duration * CANCEL_AT), `the second run ended within ${duration * CANCEL_AT} ms`)
    await page.getByRole('button', { name: 'Recalculate' }).waitFor()
    assert.equal((await page.evaluate(() => window.__calc.state())).busy, false)
    // The cancelled worker is gone: nothing arrives after the time the run would have needed. A reply that
    // never comes has no signal to wait on, so the window is the first run's own measured time.
    await page.waitForTimeout(duration)
    assert.equal(await commits(), 1)
    assert.deepEqual(await page.evaluate(() => window.__calc.notices()), [notice])

    // Tasks of the page's own start-up are not part of the runs.
    const { longTasks, firstClick } = await page.evaluate(() => ({ longTasks: window.__calc.longTasks(), firstClick: window.__calc.firstClick() }))
    const during = longTasks.filter((t) => t.start + t.duration >= firstClick).map((t) => Math.round(t.duration))
    assert.ok(Math.max(0, ...during) <= MAX_BLOCK_MS, `main thread blocked for ${JSON.stringify(during)} ms`)
  })
})
