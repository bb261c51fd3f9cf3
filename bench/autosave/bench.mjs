// Drives the autosave benchmark page in Debian's Chromium on a scripted host that answers recovery_commit at
// once. Prints one JSON line: medians of 5 rounds after a warm-up.
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
// vite lives in the page's modules, which a file outside web/ does not resolve by name.
import { build } from '../../web/node_modules/vite/dist/node/index.js'
import { launchChromium, serveFolder } from '../../web/tests/browser/loopback.mjs'

const here = import.meta.dirname
const ROUNDS = 5
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}
const round = (x) => Math.round(x * 10) / 10

const outDir = await mkdtemp(join(tmpdir(), 'stowra-autosave-bench-'))
let browser
let server
try {
  await build({ root: here, logLevel: 'error', build: { outDir, emptyOutDir: true, modulePreload: { polyfill: false } }, configFile: false })
  const served = await serveFolder(outDir, { policy: "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; connect-src 'self'", types: { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' } })
  server = served.server
  const origin = served.origin
  browser = await launchChromium()
  const context = await browser.newContext()
  await context.addInitScript({ path: join(here, '../../web/tests/browser/scripted_host.js') })
  const commits = Array.from({ length: 200 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))
  const config = { commands: { recovery_read: { frame: { header: { status: 'missing', record: null, previous: null, original: false }, payload: '' } }, recovery_commit: commits } }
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
  console.log(JSON.stringify({ commitToRequestMs: pick('commitToRequestMs'), longestTaskMs: pick('longestTaskMs'), snapshotBytes: pick('snapshotBytes') }))
} finally {
  await browser?.close()
  server?.close()
  await rm(outDir, { recursive: true, force: true })
}
