// Drives the save benchmark page in Debian's Chromium on a scripted host; the page answers file_save and
// recovery_commit itself at once. Prints one JSON line: medians of 5 rounds after a warm-up.
import { join } from 'node:path'
import { startFixture } from '../../web/tests/browser/loopback.mjs'

const here = import.meta.dirname
const ROUNDS = 5
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}
const round = (x) => Math.round(x * 10) / 10

const fixture = await startFixture(here)
try {
  const { origin, browser } = fixture
  const context = await browser.newContext()
  await context.addInitScript({ path: join(here, '../../web/tests/browser/scripted_host.js') })
  const config = { commands: { recovery_read: { frame: { header: { status: 'missing', record: null, previous: null, original: false }, payload: '' } } } }
  await context.addInitScript((c) => window.installScriptedHost(c), config)
  const page = await context.newPage()
  page.on('pageerror', (error) => process.stderr.write(`page error: ${error.message}\n`))
  await page.goto(`${origin}/index.html`)
  await page.waitForFunction(() => window.__bench !== undefined, null, { timeout: 300000 })
  await page.evaluate(() => window.__bench.ready)
  const results = []
  for (let r = 0; r <= ROUNDS; r++) {
    const result = await page.evaluate((n) => window.__bench.run(n), r)
    if (r > 0) results.push(result)
  }
  const pick = (key) => round(median(results.map((x) => x[key])))
  console.log(JSON.stringify({ save31MBMs: pick('saveMs'), longestTaskMs: pick('longestTaskMs'), fileBytes: pick('fileBytes') }))
} finally {
  await fixture.stop()
}
