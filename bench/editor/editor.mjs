// The editor benchmark: see run. A frame is the time between two animation frames of the page while the
// drag runs (the drag's reports, the previews, React and the drawing all fall in it); the figures pool every
// frame of 3 runs after a warm-up. previewMoveMs is the median of 3 runs' median of 40 previews.
import { startEditorFixture } from '../../web/tests/browser/editor_fixture.mjs'

const RUNS = 3
const DRAG_MS = 3000
const PREVIEWS = 40

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]
}
const round = (n) => Math.round(n * 10) / 10

async function once(browser, origin) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 820 } })
  const errors = []
  page.on('pageerror', (e) => errors.push(e.message))
  await page.goto(`${origin}/index.html?plan=grid&units=2500&view=top`)
  await page.waitForFunction(() => window.__ready === true)
  const canvas = page.getByRole('img', { name: '3D loading plan' })
  await canvas.waitFor({ timeout: 60000 })
  await canvas.evaluate((c) => c.scrollIntoView({ block: 'center' }))
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))))
  const box = await canvas.boundingBox()
  const cx = box.x + box.width / 2
  const cy = box.y + box.height / 2
  // From above the middle of the canvas is the selected unit on top of its stack: wait until the pointer
  // there reads "grab", then drag it to and fro along the body.
  await page.mouse.move(box.x + 5, box.y + 5)
  await page.mouse.move(cx, cy)
  await page.waitForFunction(() => document.querySelector('canvas')?.style.cursor === 'grab', null, { timeout: 30000 })
  await page.mouse.down()
  await page.waitForFunction(() => document.querySelector('canvas')?.style.cursor === 'grabbing')
  await page.evaluate(() => {
    window.__dragFrames = []
    let last = performance.now()
    const tick = (now) => {
      window.__dragFrames.push(now - last)
      last = now
      if (window.__dragFrames !== null) window.__dragRaf = requestAnimationFrame(tick)
    }
    window.__dragRaf = requestAnimationFrame(tick)
  })
  const began = Date.now()
  let i = 0
  while (Date.now() - began < DRAG_MS) {
    i += 1
    await page.mouse.move(cx + 220 * Math.sin(i / 12), cy + 40 * Math.cos(i / 17))
  }
  const frames = await page.evaluate(() => {
    cancelAnimationFrame(window.__dragRaf)
    const f = window.__dragFrames.slice(1)
    window.__dragFrames = null
    return f
  })
  await page.mouse.up()
  const moved = await page.evaluate(() => document.querySelector('input[type="number"]')?.value)
  const preview = await page.evaluate((n) => window.__timePreview(n), PREVIEWS)
  await page.close()
  if (errors.length) throw new Error(errors.join('\n'))
  return { frames, preview, moved }
}

const fixture = await startEditorFixture()
const { browser } = fixture
try {
  await once(browser, fixture.origin)
  const frames = []
  const previews = []
  for (let r = 0; r < RUNS; r++) {
    const run = await once(browser, fixture.origin)
    frames.push(...run.frames)
    previews.push(run.preview)
  }
  console.log(
    JSON.stringify({
      dragFrameP50Ms: round(quantile(frames, 0.5)),
      dragFrameP95Ms: round(quantile(frames, 0.95)),
      previewMoveMs: round(quantile(previews, 0.5)),
      dragFrames: frames.length,
    }),
  )
} finally {
  await fixture.stop()
}
