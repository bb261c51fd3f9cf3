// The 3D editor on the real page, in the Chromium that draws WebGL in software: the toolbar's "Build from
// scratch" opens it in build mode with the status saying so, its keys place, rotate, nudge, apply, remove and
// cancel, a drag in the top view moves the selected unit in x and y only and Escape puts it back, and a
// refused pointer lock is marked on the canvas and said in the view.
import assert from 'node:assert/strict'
import { healthyHost } from './host_tables.js'
import { clickUntil } from './saving.mjs'
import { noticesFrom } from './notices.mjs'
import { comesWholeIntoView, sceneAtRest } from './page_frames.mjs'

// Successive commits of the recovery copy, each answered with the next revision.
const commits = Array.from({ length: 80 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))
const host = () => healthyHost({ recovery_commit: commits })

// A bound on a hung case: the editor draws in software, and three such cases side by side on a loaded
// machine each take four times as long as alone.
const CASE_BOUND_MS = 240_000

// The demo van (420 × 210 cm) with 30 boxes of 60 × 40 × 40 cm, emptied by "Build from scratch".
async function buildFromScratch(page) {
  await page.setViewportSize({ width: 1280, height: 820 })
  await page.getByRole('heading', { name: 'Where shall we start loading?' }).waitFor()
  await page.getByRole('button', { name: /Load demo data/ }).click()
  await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })
  // The full mode builds the whole planner, for long on a loaded machine: the click does not wait for the
  // page to answer it, and the next step waits on what the page then shows.
  await page.getByRole('button', { name: 'Full mode' }).click({ noWaitAfter: true })
  await page.getByRole('button', { name: 'Build from scratch' }).click()
  const editor = page.getByRole('region', { name: '3D editor' })
  await editor.getByText('Placed 0 of 30').waitFor({ timeout: 30_000 })
  await editor.getByRole('img', { name: '3D loading plan' }).waitFor({ timeout: 30_000 })
  return editor
}

const field = (editor, name) => editor.getByRole('spinbutton', { name, exact: true })
const blur = (page) => page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur())
const VALID = 'No collisions. Supports and constraints are satisfied.'

// Places the add draft at a typed position with the editor's button.
async function placeAt(page, editor, x, y, placed) {
  await field(editor, 'X').fill(String(x))
  await field(editor, 'Y').fill(String(y))
  await editor.getByRole('button', { name: 'Place cargo' }).click()
  await editor.getByText(`Placed ${placed} of 30`).waitFor()
}

// Page side, before the page loads: counts the GL objects each WebGL context holds, and keeps in
// window.__glLeftAtLoss what each context still held when the page lost it.
function countGlObjects() {
  const KINDS = ['Buffer', 'Texture', 'Framebuffer', 'Renderbuffer', 'Program', 'Shader', 'VertexArray']
  const live = new WeakMap()
  const of = (gl) => live.get(gl) ?? live.set(gl, Object.fromEntries(KINDS.map((k) => [k, new Set()]))).get(gl)
  const proto = WebGL2RenderingContext.prototype
  for (const kind of KINDS) {
    const create = proto[`create${kind}`]
    const remove = proto[`delete${kind}`]
    proto[`create${kind}`] = function (...args) {
      const made = create.apply(this, args)
      if (made) of(this)[kind].add(made)
      return made
    }
    proto[`delete${kind}`] = function (object) {
      of(this)[kind].delete(object)
      return remove.call(this, object)
    }
  }
  window.__glLeftAtLoss = []
  const getExtension = proto.getExtension
  proto.getExtension = function (name, ...rest) {
    const extension = getExtension.call(this, name, ...rest)
    if (name === 'WEBGL_lose_context' && extension && !extension.__counted) {
      const gl = this
      const lose = extension.loseContext.bind(extension)
      extension.__counted = true
      extension.loseContext = () => {
        window.__glLeftAtLoss.push(Object.fromEntries(KINDS.map((k) => [k, of(gl)[k].size])))
        lose()
      }
    }
    return extension
  }
}

// The WebGL contexts the page still holds after a full collection, and the views drawn in the page: a
// closed view's context must be free for the collector, not kept by something the page shares.
async function contextsAfterCollection(page) {
  const cdp = await page.context().newCDPSession(page)
  try {
    await cdp.send('HeapProfiler.collectGarbage')
    const prototype = await cdp.send('Runtime.evaluate', { expression: 'WebGL2RenderingContext.prototype', objectGroup: 'contexts' })
    const found = await cdp.send('Runtime.queryObjects', { prototypeObjectId: prototype.result.objectId, objectGroup: 'contexts' })
    const counted = await cdp.send('Runtime.callFunctionOn', { objectId: found.objects.objectId, functionDeclaration: 'function () { return this.length }', returnByValue: true })
    return { held: counted.result.value, drawn: await page.evaluate(() => document.querySelectorAll('canvas').length) }
  } finally {
    await cdp.send('Runtime.releaseObjectGroup', { objectGroup: 'contexts' })
    await cdp.detach()
  }
}

export default [
  {
    name: 'the page address editor=1 opens the 3D editor at start: the demo plan comes up in it',
    webgl: true,
    host: host(),
    query: '?lang=en&editor=1',
    timeout: CASE_BOUND_MS,
    run: async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      await page.getByRole('button', { name: /Load demo data/ }).click()
      // The editor draws the plan in software as the plan comes: a loaded machine needs more than 30 s.
      await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 60_000 })
      await page.getByRole('button', { name: 'Full mode' }).click({ timeout: 60_000, noWaitAfter: true })
      // The calculated plan opens in the editor's move mode, not in a build from scratch.
      const editor = page.getByRole('region', { name: '3D editor' })
      await editor.getByRole('img', { name: '3D loading plan' }).waitFor({ timeout: 30_000 })
      assert.equal(await editor.getByRole('button', { name: 'Move', exact: true }).getAttribute('aria-pressed'), 'true')
      assert.equal(await page.getByRole('button', { name: '3D editor', exact: true }).getAttribute('aria-pressed'), 'true')
      await page.screenshot({ path: '/tmp/stowra-editor-at-start.png' })
    },
  },
  {
    name: 'Build from scratch opens the editor in build mode; its keys place, rotate, nudge, apply, remove, and Escape cancels then closes, leaving its WebGL context to the collector',
    webgl: true,
    timeout: CASE_BOUND_MS,
    host: host(),
    query: '?lang=en',
    before: ({ context }) => context.addInitScript(countGlObjects),
    run: async ({ page }) => {
      const editor = await buildFromScratch(page)
      // The editor opens below the summary and the toolbar; it is brought into view with its title and whole scene.
      assert.ok(await comesWholeIntoView(editor.getByRole('heading', { name: '3D editor' })))
      assert.ok(await comesWholeIntoView(editor.getByRole('img', { name: '3D loading plan' })))
      await page.screenshot({ path: '/tmp/stowra-editor-opened.png' })
      // The status says what the plan is: a manual build, the previous load kept in history.
      assert.equal(await page.getByRole('status').filter({ hasText: 'Manual loading' }).count(), 1)
      assert.equal(await page.getByRole('button', { name: '3D editor', exact: true }).getAttribute('aria-pressed'), 'true')

      await editor.getByRole('button', { name: 'Place cargo' }).click()
      await editor.getByText('Placed 1 of 30').waitFor()
      // The next draft starts at a free spot, beside the first box across the closed end, ready to place.
      await editor.getByText(VALID).waitFor()
      assert.deepEqual([await field(editor, 'X').inputValue(), await field(editor, 'Y').inputValue(), await field(editor, 'Z').inputValue()], ['0', '40', '0'])
      assert.equal(await editor.getByRole('button', { name: 'Place cargo' }).isDisabled(), false)
      // R in a field is the field's; Enter there places the unit where it was typed.
      await field(editor, 'X').fill('100')
      await field(editor, 'X').press('r')
      await editor.getByText('60 × 40 × 40 cm').first().waitFor()
      await field(editor, 'X').press('Enter')
      await editor.getByText('Placed 2 of 30').waitFor()
      // Outside fields R rotates and Enter places.
      await blur(page)
      await page.keyboard.press('r')
      await editor.getByText('Length × width × height 40 × 60 × 40 cm').waitFor()
      await editor.getByText(VALID).waitFor()
      await page.keyboard.press('Enter')
      await editor.getByText('Placed 3 of 30').waitFor()
      await page.screenshot({ path: '/tmp/stowra-editor-build.png' })

      // Move: the down arrow moves one grid step toward larger y; Ctrl+ArrowDown is not the editor's.
      await editor.getByRole('button', { name: 'Move', exact: true }).click()
      await editor.getByLabel('Cargo unit').selectOption({ label: 'Box · #2' })
      await blur(page)
      await page.keyboard.press('Control+ArrowDown')
      assert.equal(await field(editor, 'Y').inputValue(), '40')
      await page.keyboard.press('ArrowDown')
      await editor.getByText(VALID).waitFor()
      assert.equal(await field(editor, 'Y').inputValue(), '50')
      const notices = await noticesFrom(page)
      await page.keyboard.press('Enter')
      await notices.shown('Position saved. Loading sequence updated.')
      assert.equal(await field(editor, 'Y').inputValue(), '50')
      await page.screenshot({ path: '/tmp/stowra-editor-move.png' })

      // Delete returns the selected unit to the list; the editor's undo brings it back.
      await blur(page)
      await page.keyboard.press('Delete')
      await editor.getByText('Select cargo in the scene').waitFor()
      await editor.getByRole('button', { name: 'Add cargo', exact: true }).click()
      await editor.getByText('Placed 2 of 30').waitFor()
      await clickUntil(page, editor.getByRole('button', { name: 'Undo change' }), editor.getByText('Placed 3 of 30'))

      // Escape first cancels the draft (and its button goes), then closes the editor.
      await blur(page)
      const startX = Number(await field(editor, 'X').inputValue())
      await page.keyboard.press('ArrowRight')
      await page.keyboard.press('ArrowRight')
      assert.equal(Number(await field(editor, 'X').inputValue()), startX + 20)
      await editor.getByRole('button', { name: 'Cancel move' }).waitFor()
      await page.keyboard.press('Escape')
      assert.equal(Number(await field(editor, 'X').inputValue()), startX)
      assert.equal(await editor.getByRole('button', { name: 'Cancel move' }).count(), 0)
      await page.keyboard.press('Escape')
      await page.getByRole('region', { name: '3D editor' }).waitFor({ state: 'detached' })
      assert.equal(await page.getByRole('button', { name: '3D editor', exact: true }).getAttribute('aria-pressed'), 'false')
      await page.getByText('3 places', { exact: true }).waitFor()
      // The closed view's renderer lets its context go some time after the view left the page (up to a minute
      // here), which nothing in the page tells: only a collection shows it, so one is made every quarter
      // second until it does.
      let contexts
      for (const end = Date.now() + 120_000; ; ) {
        contexts = await contextsAfterCollection(page)
        if (contexts.held <= contexts.drawn || Date.now() > end) break
        await page.waitForTimeout(250)
      }
      assert.ok(contexts.held <= contexts.drawn, `${contexts.held} WebGL contexts held with ${contexts.drawn} views drawn`)
      // Every view closed so far gave its GL objects back while its context still took calls: nothing but what
      // the renderer makes with the context (four one-pixel textures, three empty framebuffers for copies) was
      // left for the lost context to keep.
      const left = await page.evaluate(() => window.__glLeftAtLoss)
      assert.ok(left.length >= 1, 'no view lost its context')
      for (const { Texture, Framebuffer, ...others } of left) {
        assert.ok(Texture <= 4 && Framebuffer <= 3, `a lost context kept ${Texture} textures and ${Framebuffer} framebuffers`)
        assert.deepEqual(others, { Buffer: 0, Renderbuffer: 0, Program: 0, Shader: 0, VertexArray: 0 })
      }
    },
  },
  {
    name: 'a drag on the top face in the top view moves the unit in x and y only, and Escape puts it back',
    webgl: true,
    timeout: CASE_BOUND_MS,
    host: host(),
    query: '?lang=en',
    run: async ({ page }) => {
      const editor = await buildFromScratch(page)
      // A box in the middle of the floor (180..240 × 80..120 cm), selected by the shell as it is placed.
      await placeAt(page, editor, 180, 80, 1)
      await editor.getByRole('button', { name: 'Move', exact: true }).click()
      assert.equal(await editor.getByLabel('Cargo unit').locator('option:checked').textContent(), 'Box · #1')
      // Beside the tabbed card the plan card is narrow: the expanded editor gives the drag its full scene.
      await editor.getByRole('button', { name: 'Expand editor' }).click()
      await editor.getByRole('button', { name: 'From above' }).click()
      const canvas = editor.getByRole('img', { name: '3D loading plan' })
      await canvas.evaluate((c) => c.scrollIntoView({ block: 'center' }))
      const box = await canvas.boundingBox()
      const cx = box.x + box.width / 2
      const cy = box.y + box.height / 2
      // From above the canvas centre is the floor centre, on the box's top face: two frames after the view
      // changed its camera stands there, and the pointer over the box reads "grab".
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))))
      await page.mouse.move(box.x + 10, box.y + 10)
      await page.mouse.move(cx, cy)
      await page.waitForFunction(() => document.querySelector('.editor-panel canvas')?.style.cursor === 'grab')
      // The expanded scene settles its size over a few frames, and draws again each time; the press waits
      // until it has stopped.
      await sceneAtRest(page)
      await page.mouse.move(cx, cy)
      await page.mouse.down()
      await page.mouse.move(cx + 60, cy + 30, { steps: 6 })
      await page.waitForFunction(() => document.querySelector('.editor-panel canvas')?.style.cursor === 'grabbing')
      await page.mouse.up()
      const values = async () => ({ x: Number(await field(editor, 'X').inputValue()), y: Number(await field(editor, 'Y').inputValue()), z: Number(await field(editor, 'Z').inputValue()) })
      // The pointer went 60 px right and 30 px down over a floor drawn at about 1.1 px per cm: the unit
      // follows it by the same share on both axes (within a grid step), and stays on the floor.
      await page.waitForFunction(() => document.querySelector('.editor-panel input')?.value !== '180')
      const moved = await values()
      assert.ok(moved.x >= 220 && moved.x <= 250 && moved.y >= 100 && moved.y <= 110 && moved.z === 0, JSON.stringify(moved))
      assert.equal(moved.x % 10, 0)
      assert.equal(moved.y % 10, 0)
      await page.screenshot({ path: '/tmp/stowra-editor-dragged.png' })

      // A second drag, from the ghost where the draft now stands, cancelled with Escape: the draft goes
      // back to where that drag began.
      const gx = cx + 60
      const gy = cy + 30
      await page.mouse.move(box.x + 10, box.y + 10)
      await page.mouse.move(gx, gy)
      await page.waitForFunction(() => document.querySelector('.editor-panel canvas')?.style.cursor === 'grab')
      // The expanded scene settles its size over a few frames, and draws again each time; the press waits
      // until it has stopped.
      await sceneAtRest(page)
      await page.mouse.move(cx, cy)
      await page.mouse.down()
      await page.mouse.move(gx + 80, gy, { steps: 6 })
      await page.waitForFunction((x) => document.querySelector('.editor-panel input')?.value !== String(x), moved.x)
      await page.keyboard.press('Escape')
      await page.mouse.up()
      await page.waitForFunction((x) => document.querySelector('.editor-panel input')?.value === String(x), moved.x)
      assert.deepEqual(await values(), moved)
      // Escape ended the drag alone: the editor stays open with its draft.
      await editor.getByText(VALID).waitFor()
    },
  },
  {
    name: 'a refused pointer lock in the first-person view is marked on the canvas and right-button looking still works',
    webgl: true,
    timeout: CASE_BOUND_MS,
    host: host(),
    query: '?lang=en',
    before: async ({ context }) => {
      // The way a browser refuses: no lock, a pointerlockerror on the document, a rejected promise.
      await context.addInitScript(() => {
        Element.prototype.requestPointerLock = function () {
          setTimeout(() => document.dispatchEvent(new Event('pointerlockerror')))
          return Promise.reject(new DOMException('refused', 'NotAllowedError'))
        }
      })
    },
    run: async ({ page }) => {
      const editor = await buildFromScratch(page)
      await editor.getByRole('button', { name: 'First person' }).click()
      await page.waitForFunction(() => document.querySelector('.editor-panel canvas')?.dataset.cameraMode === 'first-person')
      await page.getByRole('group', { name: 'First-person controls' }).getByRole('button', { name: 'Look around' }).click()
      await page.waitForFunction(() => document.querySelector('.editor-panel canvas')?.dataset.cameraLockError === 'true')
      // The view says so, and how to look around without the lock.
      await editor.getByRole('status').filter({ hasText: 'The system did not allow the view to capture the mouse pointer.' }).waitFor()
      const canvas = editor.getByRole('img', { name: '3D loading plan' })
      await canvas.evaluate((c) => c.scrollIntoView({ block: 'center' }))
      assert.equal(await canvas.evaluate((c) => c.dataset.cameraLocked), 'false')
      await page.screenshot({ path: '/tmp/stowra-editor-first-person.png' })
      const box = await canvas.boundingBox()
      const yaw = Number(await canvas.evaluate((c) => c.dataset.cameraYaw))
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
      await page.mouse.down({ button: 'right' })
      await page.waitForFunction(() => document.querySelector('.editor-panel canvas')?.dataset.firstPersonLookActive === 'true')
      await page.mouse.move(box.x + box.width / 2 + 100, box.y + box.height / 2, { steps: 4 })
      await page.mouse.up({ button: 'right' })
      await page.waitForFunction(() => document.querySelector('.editor-panel canvas')?.dataset.firstPersonLookActive === 'false')
      assert.ok(Number(await canvas.evaluate((c) => c.dataset.cameraYaw)) < yaw - 0.2)
    },
  },
]
