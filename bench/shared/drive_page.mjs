// Drives a benchmark page in Debian's Chromium on a scripted host that answers recovery_read as a first
// start: waits for window.__bench, runs a warm-up and then `rounds` rounds of window.__bench.run(n), and
// hands back the median of each figure the rounds report.
import { join } from 'node:path'
import { startFixture } from '../../web/tests/browser/loopback.mjs'

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}
const round = (x) => Math.round(x * 10) / 10

export async function driveBenchPage(folder, { rounds = 5, readyTimeoutMs = 300_000 } = {}) {
  const fixture = await startFixture(folder, { full: true })
  try {
    const { origin, browser } = fixture
    const context = await browser.newContext()
    await context.addInitScript({ path: join(import.meta.dirname, '../../web/tests/browser/scripted_host.js') })
    const config = { commands: { recovery_read: { frame: { header: { status: 'missing', record: null, previous: null, original: false }, payload: '' } } } }
    await context.addInitScript((c) => window.installScriptedHost(c), config)
    const page = await context.newPage()
    page.on('pageerror', (error) => process.stderr.write(`page error: ${error.message}\n`))
    await page.goto(`${origin}/index.html`)
    await page.waitForFunction(() => window.__bench !== undefined, null, { timeout: readyTimeoutMs })
    await page.evaluate(() => window.__bench.ready)
    const results = []
    for (let r = 0; r <= rounds; r++) {
      const result = await page.evaluate((n) => window.__bench.run(n), r)
      if (r > 0) results.push(result)
    }
    return (key) => round(median(results.map((x) => x[key])))
  } finally {
    await fixture.stop()
  }
}
