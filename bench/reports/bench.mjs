// Drives the reports benchmark page in Debian's Chromium. Prints one JSON line; fails when a report
// without Chinese text fetched the Chinese font.
import { join } from 'node:path'
import { startFixture } from '../../web/tests/browser/loopback.mjs'
import { bundledReportFonts } from '../../web/tooling/reportFonts.mjs'
import { rendererPeak } from './rendererMemory.mjs'

const here = import.meta.dirname
const fixture = await startFixture(here, { full: true, plugins: [bundledReportFonts(join(here, '..', '..', 'web'))] })
try {
  const page = await (await fixture.browser.newContext()).newPage()
  page.on('pageerror', (error) => process.stderr.write(`page error: ${error.message}\n`))
  await page.goto(`${fixture.origin}/index.html`)
  await page.waitForFunction(() => window.__bench !== undefined)
  await page.evaluate(() => window.__bench.prepare())
  const measure = rendererPeak(fixture.browser, page)
  const small = await measure(() => page.evaluate(() => window.__bench.instructions('instructions480')))
  const big = await measure(() => page.evaluate(() => window.__bench.instructions('instructions2500')))
  const plan10Ms = await page.evaluate(() => window.__bench.plan())
  for (const { value: r } of [small, big]) process.stderr.write(`${r.units} units in ${r.vehicles} vehicles, ${r.stages} stages, ${r.bytes} bytes, ${Math.round(r.ms)} ms\n`)
  if (await page.evaluate(() => window.__bench.chineseFontFetched())) throw new Error('a report without Chinese text fetched the Chinese font')
  const round = (x) => Math.round(x)
  console.log(
    JSON.stringify({
      instructions2500Ms: round(big.value.ms),
      plan10Ms: round(plan10Ms),
      instructions2500Bytes: big.value.bytes,
      peakHeapBytes: await page.evaluate(() => window.__bench.peakHeapBytes()),
      instructions480PeakRssMiB: small.peakMiB,
      instructions2500PeakRssMiB: big.peakMiB,
    }),
  )
} finally {
  await fixture.stop()
}
