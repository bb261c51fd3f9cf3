// The editor benchmark: see run. A frame is the time between two animation frames of the page while the
// drag runs (the drag's reports, the previews, React and the drawing all fall in it); the figures pool every
// frame of 3 runs after a warm-up. previewMoveMs is the median of 3 runs' median of 40 previews.
// commitLongestTask*Ms: the longest task of the page's main thread from the Enter that applies a moved unit
// until the page has settled, with the whole application frame around the editor: the training project
// (Demo) and 500 units (500). Each run is a fresh page that commits once unmeasured (the first commit also
// loads what the page loads once) and once measured, moving the unit back; the figure is the median of
// COMMIT_RUNS runs after a warm-up page, with the spread (…MinMs, …MaxMs) beside it.
import { startEditorFixture } from '../../web/tests/browser/editor_fixture.mjs'

const RUNS = 3
const DRAG_MS = 3000
const PREVIEWS = 40
const COMMIT_RUNS = 7
// How long after the commit has landed the page's tasks still count: the drawing of the result and the
// timers the commit starts (the notice, the save state) fall in it.
const SETTLED_MS = 600
// The recovery copy's commit answers after this long in its own task, as the shell's durable commit does.
const COMMIT_MS = 10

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

// The durations (ms) of the renderer's main-thread tasks in the browser's trace.
function mainThreadTasks(trace) {
  const events = JSON.parse(trace.toString()).traceEvents
  const main = new Set(events.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain').map((e) => `${e.pid}:${e.tid}`))
  return events.filter((e) => e.ph === 'X' && e.name === 'RunTask' && main.has(`${e.pid}:${e.tid}`)).map((e) => e.dur / 1000)
}

const nextFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))))

async function commitOnce(browser, origin, plan) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 820 } })
  const errors = []
  page.on('pageerror', (e) => errors.push(e.message))
  await page.goto(`${origin}/index.html?page=planner&commitMs=${COMMIT_MS}&${plan}`)
  await page.waitForFunction(() => window.__ready === true)
  await page.getByRole('img', { name: '3D loading plan' }).waitFor({ timeout: 60000 })
  await nextFrames(page)
  // A nudge of the selected unit and Enter apply one move; the next commit waits until the store has it.
  const commit = async (key, measured) => {
    const before = await page.evaluate(() => window.__reasons.length)
    await page.keyboard.press(key)
    await nextFrames(page)
    await page.waitForTimeout(200)
    if (measured) await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] })
    await page.keyboard.press('Enter')
    await page.waitForFunction((n) => window.__reasons.length > n, before, { timeout: 30000 })
    await nextFrames(page)
    await page.waitForTimeout(SETTLED_MS)
    if (!measured) return 0
    return Math.max(0, ...mainThreadTasks(await browser.stopTracing()))
  }
  await commit('ArrowRight', false)
  const longest = await commit('ArrowLeft', true)
  await page.close()
  if (errors.length) throw new Error(errors.join('\n'))
  return longest
}

async function commitFigure(browser, origin, plan) {
  await commitOnce(browser, origin, plan)
  const runs = []
  for (let r = 0; r < COMMIT_RUNS; r++) runs.push(await commitOnce(browser, origin, plan))
  return runs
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
  const demo = await commitFigure(browser, fixture.origin, 'plan=demo')
  const many = await commitFigure(browser, fixture.origin, 'plan=grid&units=500&loose')
  console.log(
    JSON.stringify({
      dragFrameP50Ms: round(quantile(frames, 0.5)),
      dragFrameP95Ms: round(quantile(frames, 0.95)),
      previewMoveMs: round(quantile(previews, 0.5)),
      dragFrames: frames.length,
      commitLongestTaskDemoMs: round(quantile(demo, 0.5)),
      commitLongestTaskDemoMinMs: round(Math.min(...demo)),
      commitLongestTaskDemoMaxMs: round(Math.max(...demo)),
      commitLongestTask500Ms: round(quantile(many, 0.5)),
      commitLongestTask500MinMs: round(Math.min(...many)),
      commitLongestTask500MaxMs: round(Math.max(...many)),
    }),
  )
} finally {
  await fixture.stop()
}
