// Drives the reports benchmark page in Debian's Chromium. Prints one JSON line; fails when a report
// without Chinese text fetched the Chinese font.
import { join } from 'node:path'
import { startFixture } from '../../web/tests/browser/loopback.mjs'
import { bundledReportFonts } from '../../web/tooling/reportFonts.mjs'

const here = import.meta.dirname
const fixture = await startFixture(here, { full: true, plugins: [bundledReportFonts(join(here, '..', '..', 'web'))] })
try {
  const page = await (await fixture.browser.newContext()).newPage()
  page.on('pageerror', (error) => process.stderr.write(`page error: ${error.message}\n`))
  await page.goto(`${fixture.origin}/index.html`)
  await page.waitForFunction(() => window.__bench !== undefined)
  const result = await page.evaluate(() => window.__bench.run())
  process.stderr.write(`${result.units} units in ${result.vehicles} vehicles, ${result.stages} stages\n`)
  if (result.chineseFontFetched) throw new Error('a report without Chinese text fetched the Chinese font')
  const round = (x) => Math.round(x)
  console.log(JSON.stringify({ instructions2500Ms: round(result.instructions2500Ms), plan10Ms: round(result.plan10Ms), instructions2500Bytes: result.instructions2500Bytes, peakHeapBytes: result.peakHeapBytes }))
} finally {
  await fixture.stop()
}
