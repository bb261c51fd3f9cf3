// Drives the autosave benchmark page in Debian's Chromium on a scripted host; the page answers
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
  // recovery_commit is answered by the page itself (page.ts).
  const config = { commands: { recovery_read: { frame: { header: { status: 'missing', record: null, previous: null, original: false }, payload: '' } } } }
  await context.addInitScript((c) => window.installScriptedHost(c), config)
  const page = await context.newPage()
  page.on('pageerror', (error) => process.stderr.write(`page error: ${error.message}\n`))
  await page.goto(`${origin}/index.html`)
  await page.waitForFunction(() => window.__bench !== undefined)
  await page.evaluate(() => window.__bench.ready)
  const results = []
  for (let r = 0; r <= ROUNDS; r++) {
    const result = await page.evaluate((n) => window.__bench.run(n), r)
    if (r > 0) results.push(result)
  }
  const pick = (key) => round(median(results.map((x) => x[key])))
  console.log(JSON.stringify({ commitToRequestMs: pick('commitToRequestMs'), longestTaskMs: pick('longestTaskMs'), untilRequestTaskMs: pick('untilRequestTaskMs'), afterRequestTaskMs: pick('afterRequestTaskMs'), snapshotBytes: pick('snapshotBytes') }))
} finally {
  await fixture.stop()
}
