// The 3D editor panel in Debian's Chromium with software WebGL, against the editor fixture page (the
// editor's and the position dialog's connectors over a seeded store). Run: node --test tests/browser/editor.test.mjs (in web/).
import assert from 'node:assert/strict'
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'

const fixture = fixtureSuite('editor', { webgl: true })
const shots = mkdtempSync(join(tmpdir(), 'stowra-editor-'))

// The way a browser refuses a pointer lock: no lock, and a pointerlockerror on the document.
const refusingPointerLock = (context) =>
  context.addInitScript(() => {
    Element.prototype.requestPointerLock = function () {
      setTimeout(() => document.dispatchEvent(new Event('pointerlockerror')))
      return Promise.reject(new DOMException('refused', 'NotAllowedError'))
    }
  })

// Headless Chromium grants a pointer lock but takes no key while it lasts (a key press never returns), so the
// lock is the system's as an engine that releases it on Escape does: the key goes to the release alone, and
// the engine still names the canvas as the lock's element afterwards.
const systemPointerLock = (context) =>
  context.addInitScript(() => {
    let element = null
    let locked = false
    const change = () => setTimeout(() => document.dispatchEvent(new Event('pointerlockchange')))
    Object.defineProperty(Document.prototype, 'pointerLockElement', { configurable: true, get: () => element })
    Element.prototype.requestPointerLock = function () {
      element = this
      locked = true
      change()
      return Promise.resolve()
    }
    Document.prototype.exitPointerLock = function () {
      element = null
      locked = false
      change()
    }
    window.addEventListener(
      'keydown',
      (e) => {
        if (e.key !== 'Escape' || !locked) return
        e.stopImmediatePropagation()
        locked = false
        change()
      },
      true,
    )
  })

// Waits until the first-person camera, walking toward the closed end, stands below `x` (metres).
const walkedBelow = (page, x) => page.waitForFunction((limit) => Number(document.querySelector('canvas')?.dataset.cameraX) < limit, x, { timeout: 60_000 })

async function open({ refusePointerLock = false, systemLock = false, query = '', viewport = { width: 1280, height: 900 } } = {}) {
  const prepare = refusePointerLock ? refusingPointerLock : systemLock ? systemPointerLock : undefined
  const { page, context } = await fixture.open(query, { context: { viewport }, prepare })
  // The scene or its no-3D fallback: a page the browser gave no WebGL fails here, saying so, at once.
  const scene = page.getByRole('img', { name: '3D loading plan' })
  await scene.or(page.getByText('3D is not available in this browser.')).waitFor()
  assert.equal(await scene.count(), 1, 'the browser gave the page no WebGL context')
  return { page, close: () => context.close() }
}

const placements = (page) => page.evaluate(() => window.__plan.placements.map((p) => ({ unitId: p.unitId, x: p.x, y: p.y, z: p.z, length: p.length, step: p.step })))
const counts = (page) => page.getByTestId('counts').textContent()
const blur = (page) => page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur())

describe('3D editor in Chromium', () => {
  it('builds a load from scratch: add, rotate, move, delete, undo, and Escape cancels then closes', async () => {
    const { page, close } = await open()
    try {
      const editor = page.getByRole('region', { name: '3D editor' })
      await editor.getByText('BUILD YOUR LOAD').waitFor()
      await editor.getByText('Placed 0 of 4').waitFor()

      // Add: the first crate goes to the closed-end corner.
      await editor.getByRole('button', { name: 'Place cargo' }).click()
      await page.waitForFunction(() => window.__plan.placements.length === 1)
      assert.deepEqual(await placements(page), [{ unitId: 'crate:1', x: 0, y: 0, z: 0, length: 120, step: 1 }])

      // The next crate's draft starts at the first free spot, beside the first one across the closed end,
      // ready to place; Enter in a coordinate field places it where it was typed.
      await editor.getByText('No collisions. Supports and constraints are satisfied.').waitFor()
      assert.equal(await editor.getByRole('button', { name: 'Place cargo' }).isDisabled(), false)
      assert.deepEqual(
        [await editor.getByRole('spinbutton', { name: 'X', exact: true }).inputValue(), await editor.getByRole('spinbutton', { name: 'Y', exact: true }).inputValue()],
        ['0', '80'],
      )
      await editor.getByRole('spinbutton', { name: 'X', exact: true }).fill('130')
      await editor.getByRole('spinbutton', { name: 'X', exact: true }).press('Enter')
      await page.waitForFunction(() => window.__plan.placements.length === 2)
      assert.deepEqual((await placements(page))[1], { unitId: 'crate:2', x: 130, y: 80, z: 0, length: 120, step: 2 })

      // Keys in a field are the field's: R typed there does not rotate.
      await editor.getByRole('spinbutton', { name: 'X', exact: true }).fill('300')
      await editor.getByRole('spinbutton', { name: 'X', exact: true }).press('r')
      await editor.getByText('120 × 80 × 100 cm').first().waitFor()
      // Outside fields, R rotates and Enter places.
      await blur(page)
      await page.keyboard.press('r')
      await editor.getByText('80 × 120 × 100 cm').first().waitFor()
      await page.keyboard.press('Enter')
      await page.waitForFunction(() => window.__plan.placements.length === 3)
      assert.deepEqual((await placements(page))[2], { unitId: 'crate:3', x: 300, y: 80, z: 0, length: 80, step: 3 })
      await page.screenshot({ path: join(shots, '1-three-placed.png') })

      // Move: the arrow down moves one grid step toward larger y; Enter applies.
      await editor.getByRole('button', { name: 'Move', exact: true }).click()
      await editor.getByLabel('Cargo unit').selectOption('crate:1')
      await blur(page)
      await page.keyboard.press('ArrowDown')
      await editor.getByText('No collisions. Supports and constraints are satisfied.').waitFor()
      await page.screenshot({ path: join(shots, '2-move-draft.png') })
      await page.keyboard.press('Enter')
      await page.waitForFunction(() => window.__plan.placements.find((p) => p.unitId === 'crate:1')?.y === 10)

      // Delete returns the selected unit to the list; undo brings it back.
      await editor.getByLabel('Cargo unit').selectOption('crate:3')
      await blur(page)
      await page.keyboard.press('Delete')
      await page.waitForFunction(() => window.__plan.placements.length === 2)
      assert.match(await counts(page), /placed 2 · waiting 2 · valid true/)
      await editor.getByRole('button', { name: 'Undo change' }).click()
      await page.waitForFunction(() => window.__plan.placements.length === 3)
      // Each change is one history entry with its reason; the undo is one more.
      assert.deepEqual(
        await page.evaluate(() => window.__reasons),
        ['Ручное добавление груза', 'Ручное добавление груза', 'Ручное добавление груза', 'Перемещение в 3D-редакторе', 'Ручное удаление груза', 'Отменено изменение'],
      )

      // Escape first cancels the draft, then closes the editor; Ctrl+R is not the editor's.
      await editor.getByLabel('Cargo unit').selectOption('crate:2')
      await blur(page)
      await page.keyboard.press('ArrowRight')
      await editor.getByText('No collisions. Supports and constraints are satisfied.').waitFor()
      await page.keyboard.press('Escape')
      await editor.getByText('Choose a new position in the scene or enter coordinates.').waitFor()
      assert.equal(await editor.getByRole('button', { name: 'Cancel move' }).count(), 0)
      // Escape in a coordinate field cancels what was typed there too.
      await editor.getByRole('spinbutton', { name: 'X', exact: true }).fill('150')
      await editor.getByRole('button', { name: 'Cancel move' }).waitFor()
      await editor.getByRole('spinbutton', { name: 'X', exact: true }).press('Escape')
      await editor.getByRole('button', { name: 'Cancel move' }).waitFor({ state: 'detached' })
      assert.equal(await editor.getByRole('spinbutton', { name: 'X', exact: true }).inputValue(), '130')
      await page.screenshot({ path: join(shots, '3-after-cancel.png') })
      await blur(page)
      await page.keyboard.press('Escape')
      await page.getByText('editor closed').waitFor()
      assert.match(await counts(page), /placed 3 · waiting 1 · valid true/)
    } finally {
      await close()
    }
  })

  it('keeps every key of an X typed at 20 ms a key while a slow commit lands, in add and in move mode', async () => {
    // Each commit takes 150 ms, as a durable commit on a busy disk does: the typing starts inside it.
    const { page, close } = await open({ query: '?commitMs=150' })
    try {
      const editor = page.getByRole('region', { name: '3D editor' })
      const x = editor.getByRole('spinbutton', { name: 'X', exact: true })
      await editor.getByText('Placed 0 of 4').waitFor()
      await x.fill('10')
      await x.press('Enter')
      // Selected with the keys, as a user does: a selection made by script is no touch of the user's,
      // so a commit landing right after it would rightly refill the field.
      await x.press('Control+A')
      await page.keyboard.type('200', { delay: 20 })
      await page.waitForFunction(() => window.__plan.placements.length === 1)
      await editor.getByText('No collisions. Supports and constraints are satisfied.').waitFor()
      assert.equal(await x.inputValue(), '200')
      await x.press('Enter')
      await page.waitForFunction(() => window.__plan.placements.length === 2)
      assert.deepEqual((await placements(page)).map((p) => p.x), [10, 200])

      await editor.getByRole('button', { name: 'Move', exact: true }).click()
      await x.fill('400')
      await x.press('Enter')
      await x.press('Control+A')
      await page.keyboard.type('350', { delay: 20 })
      await page.waitForFunction(() => window.__plan.placements.some((p) => p.x === 400))
      await editor.getByText('No collisions. Supports and constraints are satisfied.').waitFor()
      assert.equal(await x.inputValue(), '350')
      await x.press('Enter')
      await page.waitForFunction(() => window.__plan.placements.some((p) => p.x === 350))
      assert.deepEqual((await placements(page)).map((p) => p.x).sort((a, b) => a - b), [10, 350])
    } finally {
      await close()
    }
  })

  it('places each Enter pressed while the last place is still being stored where it was typed, once the store takes edits again', async () => {
    const { page, close } = await open()
    try {
      const editor = page.getByRole('region', { name: '3D editor' })
      const x = editor.getByRole('spinbutton', { name: 'X', exact: true })
      await editor.getByText('Placed 0 of 4').waitFor()
      // The store takes no commit until released, as a disk that stalls: both Enters come inside the first commit.
      await page.evaluate(() => (window.__port.holdCommits = true))
      await x.fill('10')
      await x.press('Enter')
      await x.press('Control+A')
      await page.keyboard.type('200', { delay: 20 })
      await x.press('Enter')
      // Typed after the second Enter and never applied: it stays in the field for the next unit.
      await x.press('Control+A')
      await page.keyboard.type('300', { delay: 20 })
      await editor.getByText('Wait for saving to finish, then try the change again.').waitFor()
      assert.equal(await page.evaluate(() => window.__plan.placements.length), 0)
      await page.evaluate(() => window.__port.releaseCommits())
      await page.waitForFunction(() => window.__plan.placements.length === 2)
      assert.deepEqual((await placements(page)).map((p) => p.x), [10, 200])
      await editor.getByText('Placed 2 of 4').waitFor()
      assert.equal(await x.inputValue(), '300')
    } finally {
      await close()
    }
  })

  it('takes 20 numbers typed at 20 ms a key right after each Enter commit whole, also into a field emptied with Backspace', async () => {
    // Each commit takes 40 ms, so the commit lands among the keys of the next number.
    const { page, close } = await open({ query: '?commitMs=40' })
    try {
      const editor = page.getByRole('region', { name: '3D editor' })
      const x = editor.getByRole('spinbutton', { name: 'X', exact: true })
      await editor.getByRole('button', { name: 'Place cargo' }).click()
      await page.waitForFunction(() => window.__plan.placements.length === 1)
      await editor.getByRole('button', { name: 'Move', exact: true }).click()
      await x.fill('190')
      let committed = 190
      for (let i = 0; i < 20; i++) {
        const next = 100 + ((i * 53) % 370)
        await x.press('Enter')
        // Every other number goes into a field emptied key by key, which stays empty for the digits.
        if (i % 2 === 0) await x.press('Control+A')
        else for (let k = 0; k < String(committed).length; k++) await x.press('Backspace')
        await page.keyboard.type(String(next), { delay: 20 })
        await page.waitForFunction((v) => window.__plan.placements[0]?.x === v, committed)
        await editor.getByText('No collisions. Supports and constraints are satisfied.').waitFor()
        assert.equal(await x.inputValue(), String(next), `number ${i + 1} typed after ${committed} was committed`)
        committed = next
      }
      await x.press('Enter')
      await page.waitForFunction((v) => window.__plan.placements[0]?.x === v, committed)
    } finally {
      await close()
    }
  })

  it('moves a unit through the position dialog and shows a refused move there', async () => {
    const { page, close } = await open()
    try {
      const editor = page.getByRole('region', { name: '3D editor' })
      await editor.getByRole('button', { name: 'Place cargo' }).click()
      await page.waitForFunction(() => window.__plan.placements.length === 1)
      await page.getByRole('button', { name: 'Position', exact: true }).click()
      const dialog = page.getByRole('dialog', { name: 'Cargo location' })
      await dialog.getByRole('spinbutton', { name: 'X', exact: true }).fill('590')
      await dialog.getByRole('button', { name: 'Check and apply' }).click()
      await dialog.getByRole('alert').waitFor()
      assert.equal(await dialog.getByRole('alert').textContent(), 'In this position there is an overlap, out-of-bounds, or no full support.')
      await page.screenshot({ path: join(shots, '4-position-refused.png') })
      // Enter in a coordinate checks and applies, as the button does.
      await dialog.getByRole('spinbutton', { name: 'X', exact: true }).fill('250')
      await dialog.getByRole('spinbutton', { name: 'X', exact: true }).press('Enter')
      await page.waitForFunction(() => window.__plan.placements[0]?.x === 250)
      assert.equal(await page.getByRole('dialog', { name: 'Cargo location' }).count(), 0)
    } finally {
      await close()
    }
  })

  it('walks in the first-person view with W and selects only the unit under the crosshair', async () => {
    const { page, close } = await open({ systemLock: true })
    try {
      const editor = page.getByRole('region', { name: '3D editor' })
      await editor.getByRole('spinbutton', { name: 'X', exact: true }).fill('240')
      await editor.getByRole('spinbutton', { name: 'Y', exact: true }).fill('80')
      await editor.getByRole('button', { name: 'Place cargo' }).click()
      await page.waitForFunction(() => window.__plan.placements.length === 1)
      await editor.getByRole('button', { name: 'Move', exact: true }).click()
      // The shell selected the new unit; start from no selection to see the click select it.
      await editor.getByLabel('Cargo unit').selectOption('')
      await page.evaluate(() => (window.__selections = []))
      await editor.getByRole('button', { name: 'First person' }).click()
      const canvas = page.getByRole('img', { name: '3D loading plan' })
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.cameraMode === 'first-person')
      const start = await canvas.evaluate((c) => ({ ...c.dataset }))
      assert.equal(start.cameraX, '3.7500')
      assert.equal(start.cameraY, '1.6000')
      await page.screenshot({ path: join(shots, '5-first-person-start.png') })

      await canvas.focus()
      // W is held until the view has walked, as far as the page needs on a loaded machine.
      await page.keyboard.down('KeyW')
      await walkedBelow(page, 3.7)
      await page.keyboard.up('KeyW')
      const walked = Number(await canvas.evaluate((c) => c.dataset.cameraX))
      assert.ok(walked < 3.7, `walked toward the closed end, x ${walked}`)
      await page.screenshot({ path: join(shots, '6-first-person-walked.png') })

      // The crosshair looks down onto the crate's door-side face; a click selects it wherever the
      // pointer stands, here over the bare floor in the corner of the view.
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.firstPersonTarget === 'crate:1')
      const box = await canvas.boundingBox()
      await page.mouse.click(box.x + 20, box.y + box.height - 20)
      await page.waitForFunction(() => window.__selections.length > 0)
      assert.deepEqual(await page.evaluate(() => window.__selections), ['crate:1'])
      assert.equal(await editor.getByLabel('Cargo unit').inputValue(), 'crate:1')
      await page.screenshot({ path: join(shots, '7-first-person-aim.png') })

      // Look around locks the pointer to the view and says how to release it; Escape releases it. The button
      // says so, and the keys stay with the view, not with the button clicked: W walks on, and the next
      // Escape returns to the perspective view.
      const controls = page.getByRole('group', { name: 'First-person controls' })
      await controls.getByRole('button', { name: 'Look around' }).click()
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.cameraLocked === 'true')
      await controls.getByRole('button', { name: 'Esc — release mouse', pressed: true }).waitFor()
      await page.keyboard.press('Escape')
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.cameraLocked === 'false')
      await controls.getByRole('button', { name: 'Look around', pressed: false }).waitFor()
      const released = Number(await canvas.evaluate((c) => c.dataset.cameraX))
      await page.keyboard.down('KeyW')
      await walkedBelow(page, released - 0.1).catch(() => assert.fail('W walks after the release'))
      await page.keyboard.up('KeyW')
      assert.ok(Number(await canvas.evaluate((c) => c.dataset.cameraX)) < released - 0.1, 'W walks after the release')
      await page.keyboard.press('Escape')
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.cameraMode === undefined)
    } finally {
      await close()
    }
  })
})

process.on('exit', () => console.log(`editor screenshots: ${shots}`))

describe('dragging in the 3D editor', () => {
  it('drags the selected unit in the top view along x and y only, and Escape puts it back', async () => {
    const { page, close } = await open()
    try {
      const editor = page.getByRole('region', { name: '3D editor' })
      await editor.getByRole('spinbutton', { name: 'X', exact: true }).fill('240')
      await editor.getByRole('spinbutton', { name: 'Y', exact: true }).fill('80')
      await editor.getByRole('button', { name: 'Place cargo' }).click()
      await page.waitForFunction(() => window.__plan.placements.length === 1)
      await editor.getByRole('button', { name: 'Move', exact: true }).click()
      await editor.getByRole('button', { name: 'From above' }).click()
      // From above the canvas centre is the floor centre, inside the crate at 240..360 × 80..160 cm: two
      // frames after the view changed its camera stands there, and the pointer over the crate reads "grab".
      const canvas = page.getByRole('img', { name: '3D loading plan' })
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))))
      const box = await canvas.boundingBox()
      const cx = box.x + box.width / 2
      const cy = box.y + box.height / 2
      const field = (name) => editor.getByRole('spinbutton', { name, exact: true }).inputValue()
      await page.mouse.move(box.x + 10, box.y + 10)
      await page.mouse.move(cx, cy)
      await page.waitForFunction(() => document.querySelector('canvas')?.style.cursor === 'grab')
      await page.mouse.down()
      await page.mouse.move(cx + 60, cy + 30, { steps: 6 })
      await page.waitForFunction(() => document.querySelector('input[type="number"]')?.value !== '240')
      await page.mouse.up()
      const moved = { x: Number(await field('X')), y: Number(await field('Y')), z: Number(await field('Z')) }
      assert.ok(moved.x > 240 && moved.y > 80 && moved.z === 0, JSON.stringify(moved))
      assert.equal(moved.x % 10, 0)
      assert.equal(moved.y % 10, 0)
      await page.screenshot({ path: join(shots, '8-dragged.png') })

      // A second drag cancelled with Escape sends the unit back to where that drag began.
      const ghostX = box.x + box.width / 2 + 60
      await page.mouse.move(box.x + 10, box.y + 10)
      await page.mouse.move(ghostX, cy + 30)
      await page.waitForFunction(() => document.querySelector('canvas')?.style.cursor === 'grab')
      await page.mouse.down()
      await page.mouse.move(ghostX + 80, cy + 30, { steps: 6 })
      await page.waitForFunction((x) => document.querySelector('input[type="number"]')?.value !== String(x), moved.x)
      await page.keyboard.press('Escape')
      await page.mouse.up()
      await page.waitForFunction((x) => document.querySelector('input[type="number"]')?.value === String(x), moved.x)
      assert.equal(Number(await field('Y')), moved.y)
      assert.equal(await page.getByText('editor closed').count(), 0)
    } finally {
      await close()
    }
  })
})

describe('first-person pointer lock', () => {
  it('marks a refused pointer lock and still looks with a right-button drag', async () => {
    const { page, close } = await open({ refusePointerLock: true })
    try {
      const editor = page.getByRole('region', { name: '3D editor' })
      await editor.getByRole('button', { name: 'First person' }).click()
      const canvas = page.getByRole('img', { name: '3D loading plan' })
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.cameraMode === 'first-person')
      await page.getByRole('group', { name: 'First-person controls' }).getByRole('button', { name: 'Look around' }).click()
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.cameraLockError === 'true')
      assert.equal(await canvas.evaluate((c) => c.dataset.cameraLocked), 'false')
      const box = await canvas.boundingBox()
      // Each step waits for the view to report it: the look starting, then ending with its last pose.
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
      await page.mouse.down({ button: 'right' })
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.firstPersonLookActive === 'true')
      await page.mouse.move(box.x + box.width / 2 + 100, box.y + box.height / 2, { steps: 4 })
      await page.mouse.up({ button: 'right' })
      await page.waitForFunction(() => document.querySelector('canvas')?.dataset.firstPersonLookActive === 'false')
      // The whole 100 px turn counts (0.25 rad from the door's π/2): the crosshair's draft follows the view and
      // re-renders the scene on the way, which must not end the look after its first step.
      await page.waitForFunction(() => Math.abs(Number(document.querySelector('canvas')?.dataset.cameraYaw) - (Math.PI / 2 - 0.25)) < 0.005)
    } finally {
      await close()
    }
  })
})

describe('the expanded editor', () => {
  it('fits a 13.6 m trailer in a 1280 × 820 window with its controls reachable, in inches with inch grid steps', async () => {
    const { page, close } = await open({ query: '?body=trailer&system=imperial', viewport: { width: 1280, height: 820 } })
    try {
      const editor = page.getByRole('region', { name: '3D editor' })
      await editor.getByRole('button', { name: 'Expand editor' }).click()
      // The grid steps count in whole inches, not centimetres converted.
      await editor.getByText('Grid 10 in').waitFor()
      assert.deepEqual(await editor.getByLabel('Grid step').locator('option').allTextContents(), ['1 in', '5 in', '10 in', '25 in', '50 in'])
      const panel = await editor.boundingBox()
      assert.ok(panel.y >= 0 && panel.y + panel.height <= 820, JSON.stringify(panel))
      const scene = await editor.getByRole('img', { name: '3D loading plan' }).boundingBox()
      assert.ok(scene.height >= 400, `the scene is ${scene.height} px high`)
      await page.screenshot({ path: join(shots, '9-expanded-trailer-imperial.png') })
      // The last control of the column is reached by scrolling the column, not the window.
      const place = editor.getByRole('button', { name: 'Place cargo' })
      await place.scrollIntoViewIfNeeded()
      const button = await place.boundingBox()
      assert.ok(button.y >= 0 && button.y + button.height <= 820, JSON.stringify(button))
      assert.equal(await page.evaluate(() => window.scrollY), 0)
      // A nudge moves the draft by one inch step: 10 in from 0.
      await blur(page)
      await page.keyboard.press('ArrowRight')
      assert.equal(await editor.getByRole('spinbutton', { name: 'X', exact: true }).inputValue(), '10')
      await page.screenshot({ path: join(shots, '10-expanded-trailer-scrolled.png') })
    } finally {
      await close()
    }
  })

  it('keeps the position and Place cargo in view beside a 12-row list, with the first draft clear of the fridges', async () => {
    const { page, close } = await open({ query: '?job=rows12', viewport: { width: 1280, height: 820 } })
    try {
      const editor = page.getByRole('region', { name: '3D editor' })
      await editor.getByRole('button', { name: 'Expand editor' }).click()
      await editor.getByText('Placed 2 of').waitFor()
      // Without scrolling anything, the coordinates and the command stand inside the window and their column.
      const side = await editor.locator('.editor-panel__side').boundingBox()
      for (const control of [editor.getByRole('spinbutton', { name: 'X', exact: true }), editor.getByRole('button', { name: 'Place cargo' })]) {
        const box = await control.boundingBox()
        assert.ok(box.y >= side.y && box.y + box.height <= Math.min(820, side.y + side.height), JSON.stringify({ box, side }))
      }
      // The carton's first draft stands beside the fridges (70 × 70 cm each at the closed end), not in one.
      const x = Number(await editor.getByRole('spinbutton', { name: 'X', exact: true }).inputValue())
      const y = Number(await editor.getByRole('spinbutton', { name: 'Y', exact: true }).inputValue())
      assert.ok(x >= 70 || y >= 140, `the draft stands at ${x}, ${y}`)
      await page.screenshot({ path: join(shots, '11-expanded-twelve-rows.png') })
      await editor.getByRole('button', { name: 'Place cargo' }).click()
      await page.waitForFunction(() => window.__plan.placements.length === 3)
      assert.equal(await page.evaluate(() => window.__plan.placements.at(-1).cargoId), 'row2')
    } finally {
      await close()
    }
  })
})
