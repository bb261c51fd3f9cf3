// Builds the benchmark page, serves it with the inputs from loopback and imports each input in
// Chromium several times after a warm-up; prints the medians as one JSON line.
import { cp, mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createRequire } from 'node:module'
import { pathToFileURL } from 'node:url'
import { launchChromium, serveFolder } from '../../web/tests/browser/loopback.mjs'

const served = process.argv[2]
const web = join(import.meta.dirname, '..', '..', 'web')
const { build } = await import(pathToFileURL(createRequire(join(web, 'package.json')).resolve('vite')).href)
const RUNS = 5
const POLICY = "default-src 'self'; script-src 'self'; connect-src 'self'; worker-src 'self' blob:"
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.xlsx': 'application/octet-stream' }

const outDir = await mkdtemp(join(tmpdir(), 'stowra-cargo-bench-'))
await build({ root: join(import.meta.dirname, 'page'), configFile: false, base: './', logLevel: 'error', build: { outDir, emptyOutDir: true, modulePreload: { polyfill: false } } })
await cp(served, outDir, { recursive: true })
const { server, origin } = await serveFolder(outDir, { policy: POLICY, types: TYPES })
const browser = await launchChromium({ full: true })

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

async function measure(name, check) {
  const results = []
  for (let i = 0; i <= RUNS; i++) {
    // A fresh page per run, so the heap of one run does not carry into the next.
    const page = await browser.newPage()
    await page.goto(`${origin}/index.html`)
    await page.waitForFunction(() => window.__ready === true)
    const outcome = await page.evaluate((url) => window.__import(url), name)
    await page.close()
    check(outcome)
    if (i > 0) results.push(outcome)
  }
  return { ms: median(results.map((r) => r.ms)), heap: median(results.map((r) => r.peakHeapBytes)) }
}

try {
  const xlsx = await measure('cargo.xlsx', (o) => {
    if (o.rows !== 500) throw new Error(`cargo.xlsx: ${JSON.stringify(o)}`)
  })
  const refused = (o) => {
    if (!o.error) throw new Error(`bomb not refused: ${JSON.stringify(o)}`)
  }
  const bomb = await measure('bomb.xlsx', refused)
  const liar = await measure('liar.xlsx', refused)
  console.log(
    JSON.stringify({
      xlsxImportMs: Math.round(xlsx.ms),
      xlsxPeakHeapBytes: xlsx.heap,
      bombRefusedMs: Math.round(bomb.ms * 10) / 10,
      bombPeakHeapBytes: bomb.heap,
      lyingBombRefusedMs: Math.round(liar.ms * 10) / 10,
      lyingBombPeakHeapBytes: liar.heap,
    }),
  )
} finally {
  await browser.close()
  server.close()
  await rm(outDir, { recursive: true, force: true })
}
