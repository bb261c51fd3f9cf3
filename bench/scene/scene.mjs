// The scene benchmark: see run. Medians of 5 runs after a warm-up for the first frame; the orbit
// figures are the median and 95th percentile of every frame of the 3 s orbit of each run, pooled.
import { startSceneFixture } from '../../web/tests/browser/scene_fixture.mjs'

const RUNS = 5
const ORBIT_MS = 3000

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]
}
const round = (n) => Math.round(n * 10) / 10

async function once(browser, origin) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  const errors = []
  page.on('pageerror', (e) => errors.push(e.message))
  await page.goto(`${origin}/scene/index.html?plan=grid&units=2500&defer=1&bench=1&labels=1`)
  await page.waitForFunction(() => window.__ready === true && window.__frames.length > 0, null, { timeout: 30000 })
  await page.waitForTimeout(300)
  // The first frame after the plan arrives: from the hand-over to the end of the first frame that draws 2,500 units.
  const firstFrame = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const canvas = document.querySelector('canvas')
        const before = window.__frames.length
        window.__showPlan()
        const arrived = window.__planArrived
        const poll = () => {
          const frame = canvas.dataset.cargoVisibleUnits === '2500' ? window.__frames.slice(before).at(-1) : undefined
          if (frame && frame.end > arrived) resolve(frame.end - arrived)
          else requestAnimationFrame(poll)
        }
        requestAnimationFrame(poll)
      }),
  )
  await page.waitForTimeout(200)
  const box = await page.locator('canvas').boundingBox()
  const cx = box.x + box.width / 2
  const cy = box.y + box.height / 2
  const start = await page.evaluate(() => window.__frames.length)
  await page.mouse.move(cx, cy)
  await page.mouse.down()
  const began = Date.now()
  let i = 0
  while (Date.now() - began < ORBIT_MS) {
    i += 1
    await page.mouse.move(cx + 200 * Math.sin(i / 15), cy + 60 * Math.cos(i / 20))
    await page.waitForTimeout(8)
  }
  await page.mouse.up()
  const orbit = await page.evaluate((from) => window.__frames.slice(from).map((f) => f.ms), start)
  await page.close()
  if (errors.length) throw new Error(errors.join('\n'))
  return { firstFrame, orbit }
}

const fixture = await startSceneFixture()
const { browser } = fixture
try {
  await once(browser, fixture.origin)
  const firsts = []
  const frames = []
  for (let r = 0; r < RUNS; r++) {
    const { firstFrame, orbit } = await once(browser, fixture.origin)
    firsts.push(firstFrame)
    frames.push(...orbit)
  }
  console.log(
    JSON.stringify({
      firstFrame2500Ms: round(quantile(firsts, 0.5)),
      orbitFrameP50Ms: round(quantile(frames, 0.5)),
      orbitFrameP95Ms: round(quantile(frames, 0.95)),
      orbitFrames: frames.length,
    }),
  )
} finally {
  await fixture.stop()
}
