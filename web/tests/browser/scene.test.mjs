// The 3D scene in Debian's Chromium with software WebGL, against the scene fixture page (a test-only
// page that hands the scene a plan). Run: node --test tests/browser/scene.test.mjs (in web/).
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'
import { framesDrawn, sceneAtRest } from './page_frames.mjs'

const fixture = fixtureSuite('scene', { webgl: true })

// A browser without WebGL: the canvas hands out no WebGL context.
const withoutWebGL = (context) =>
  context.addInitScript(() => {
    const original = HTMLCanvasElement.prototype.getContext
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' || kind === 'webgl' ? null : original.call(this, kind, ...rest)
    }
  })

async function open(query, { breakWebGL = false } = {}) {
  const { page, context } = await fixture.open(query, { context: { viewport: { width: 1000, height: 700 } }, prepare: breakWebGL ? withoutWebGL : undefined })
  return { page, close: () => context.close() }
}

const dataset = (page) => page.getByRole('img', { name: '3D loading plan' }).evaluate((c) => ({ ...c.dataset }))

describe('3D scene in Chromium', () => {
  it('publishes its render mode, unit and label counts once a plan arrives', async () => {
    const { page, close } = await open('?plan=grid&units=300&defer=1&labels=1')
    try {
      const canvas = page.getByRole('img', { name: '3D loading plan' })
      await canvas.waitFor()
      assert.equal((await dataset(page)).cargoVisibleUnits, '0')
      await page.evaluate(() => window.__showPlan())
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.cargoVisibleUnits === '300')
      const keys = await dataset(page)
      assert.equal(keys.cargoRenderMode, 'instanced')
      assert.equal(keys.cargoLabelCount, '12')
    } finally {
      await close()
    }
  })

  it('draws a small plan unit by unit', async () => {
    const { page, close } = await open('?plan=grid&units=100')
    try {
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.cargoRenderMode !== undefined)
      const keys = await dataset(page)
      assert.equal(keys.cargoRenderMode, 'individual')
      assert.equal(keys.cargoVisibleUnits, keys.cargoLabelCount)
    } finally {
      await close()
    }
  })

  it('selects the unit under the pointer on a click, and nothing after a drag', async () => {
    // From above, the canvas centre looks down on the floor centre (601.5, 117.5 cm of a 40′ body):
    // column 12, row 2, the top box of its stack of 20 is grid unit 1259, instance 252 of row 4.
    const { page, close } = await open('?plan=grid&units=2500&view=top')
    try {
      const canvas = page.getByRole('img', { name: '3D loading plan' })
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.cargoVisibleUnits === '2500')
      // The 2500 units are drawn and the view stands still before the pointer goes down.
      await sceneAtRest(page)
      const box = await canvas.boundingBox()
      const cx = box.x + box.width / 2
      const cy = box.y + box.height / 2
      await page.mouse.move(cx, cy)
      await page.mouse.down()
      await page.mouse.move(cx + 40, cy + 10, { steps: 4 })
      await page.mouse.up()
      assert.deepEqual(await page.evaluate(() => window.__selected), [])
      await page.evaluate(() => window.__setView('perspective'))
      await page.evaluate(() => window.__setView('top'))
      // The view put back from above is drawn in the frames after. It still glides from the drag, for long
      // in software on a loaded machine, but about the floor centre, where the click's ray goes.
      await framesDrawn(page, 3)
      await page.mouse.click(cx, cy)
      await page.waitForFunction(() => window.__selected.length > 0)
      assert.deepEqual(await page.evaluate(() => window.__selected), ['grid-4:252'])
    } finally {
      await close()
    }
  })

  it('shows the message and the 2D plan when WebGL cannot be had', async () => {
    const { page, close } = await open('?plan=grid&units=100', { breakWebGL: true })
    try {
      await page.getByText('3D is not available in this browser. Top view is shown.').waitFor()
      await page.getByTestId('plan-fallback').waitFor()
      assert.equal(await page.locator('canvas').count(), 0)
    } finally {
      await close()
    }
  })
})
