// The pallet dialogs in Debian's Chromium, against a Vite-built fixture page (the dialogs' connector over a
// seeded store) served from loopback under the application's content security policy, with the real pallet worker: build, preview and apply; a box no
// deck holds; stopping a calculation; and the details dialog's checks. Run: node --test tests/browser/pallets.test.mjs
// (in web/); add --screenshots to keep pictures in /tmp.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'

const SHOTS = process.argv.includes('--screenshots') ? '/tmp' : undefined

const fixture = fixtureSuite('pallets')
const open = (query = '') => fixture.open(query, { context: { viewport: { width: 1100, height: 1600 } } })

// Records whether each pallet worker the page starts was ended; the worker itself stays real. Its answer
// is held until the worker is ended and then handed to the page, as a late answer would come: so the
// calculation runs until it is stopped, however soon the worker is done (on two loaded cores it finished
// while the click on "Stop calculation" was on its way), and the page must ignore what comes after.
const watchPalletWorkers = (context) =>
  context.addInitScript(() => {
    const Real = window.Worker
    window.__palletWorkers = []
    window.Worker = class extends Real {
      constructor(url, options) {
        super(url, options)
        if (options?.name !== 'pallets.worker') return
        window.__palletWorkers.push(this)
        this.held = []
        let handler = null
        Object.defineProperty(this, 'onmessage', {
          get: () => handler,
          set: (h) => {
            handler = h
            super.onmessage = (event) => this.held.push(event)
          },
        })
      }
      terminate() {
        this.terminated = true
        super.terminate()
        const late = this.held?.splice(0) ?? []
        setTimeout(() => {
          late.forEach((event) => this.onmessage?.(event))
          this.lateHanded = true
        }, 0)
      }
    }
  })

describe('pallet planner in Chromium', () => {
  it('builds pallets from the boxes, previews them and applies cargo that calculates into a verified plan', async () => {
    const { page, context } = await open()
    const dialog = page.getByRole('dialog', { name: 'Cargo palletizing' })
    await dialog.waitFor()
    // The drum is no box and is not offered; both box rows start ticked.
    assert.equal(await dialog.getByRole('checkbox', { name: /Carton/ }).isChecked(), true)
    assert.equal(await dialog.getByRole('checkbox', { name: /Case/ }).isChecked(), true)
    assert.equal(await dialog.getByRole('checkbox', { name: /Drum/ }).count(), 0)
    const apply = dialog.getByRole('button', { name: 'Apply pallets' })
    assert.equal(await apply.isDisabled(), true)
    await dialog.getByRole('button', { name: 'Calculate pallets' }).click()
    await dialog.getByRole('heading', { name: 'Pallet preview' }).waitFor()
    assert.match(await dialog.innerText(), /Source units: 32; pallets: \d+; unplaced: 0/)
    await dialog.getByRole('img', { name: 'Pallet contents layout' }).waitFor()
    assert.match(await dialog.getByRole('combobox', { name: 'Preview pallet' }).innerText(), /Pallet 1 · \d+ places/)
    await dialog.getByRole('button', { name: 'Side view' }).click()
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/pallet-planner.png`, fullPage: true })
    await apply.click()
    // The store takes the pallets only for the project the dialog was opened on, and closes it then.
    await dialog.waitFor({ state: 'detached' })
    const check = await page.evaluate(() => window.__checkApplied())
    assert.deepEqual(check.messages, [])
    assert.equal(check.verified, true)
    assert.ok(check.pallets >= 1)
    await context.close()
  })

  it('keeps apply off and says so when a box fits no pallet', async () => {
    const { page, context } = await open('?cargo=tall')
    const dialog = page.getByRole('dialog', { name: 'Cargo palletizing' })
    await dialog.getByRole('button', { name: 'Calculate pallets' }).click()
    await dialog.getByText('Not all cargo fits on the pallets.', { exact: false }).waitFor()
    assert.match(await dialog.innerText(), /unplaced: 1/)
    // The refusal names the row that does not fit, so the planner knows what to change.
    await dialog.getByText('Does not fit: Mast × 1').waitFor()
    assert.equal(await dialog.getByRole('button', { name: 'Apply pallets' }).isDisabled(), true)
    await context.close()
  })

  it('says what is missing when the tare is unknown', async () => {
    const { page, context } = await open()
    const dialog = page.getByRole('dialog', { name: 'Cargo palletizing' })
    await dialog.getByRole('combobox', { name: 'Pallet size' }).selectOption('metric120100')
    await dialog.getByRole('button', { name: 'Calculate pallets' }).click()
    assert.equal(await dialog.getByRole('alert').innerText(), 'Enter the empty pallet mass before calculating.')
    await context.close()
  })

  it('stops a running calculation', async () => {
    const { page, context } = await fixture.open('?cargo=big', { context: { viewport: { width: 1100, height: 1600 } }, prepare: watchPalletWorkers })
    const dialog = page.getByRole('dialog', { name: 'Cargo palletizing' })
    await dialog.getByRole('button', { name: 'Calculate pallets' }).click()
    await dialog.getByRole('button', { name: 'Stop calculation' }).click()
    await dialog.getByRole('button', { name: 'Calculate pallets' }).waitFor()
    // The worker is ended, and an answer that comes after the stop brings no preview (a frame after it).
    assert.deepEqual(await page.evaluate(() => window.__palletWorkers.map((w) => w.terminated)), [true])
    await page.waitForFunction(() => window.__palletWorkers.every((w) => w.lateHanded))
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))))
    assert.equal(await dialog.getByRole('heading', { name: 'Pallet preview' }).count(), 0)
    await context.close()
  })

  it('names pallets in the interface language', async () => {
    const { page, context } = await open('?lang=de')
    const dialog = page.getByRole('dialog', { name: 'Palettierung der Ladung' })
    await dialog.getByRole('button', { name: 'Paletten berechnen' }).click()
    assert.match(await dialog.getByRole('combobox', { name: 'Palette in der Vorschau' }).innerText(), /Palette 1/)
    await context.close()
  })
})

describe('pallet details in Chromium', () => {
  it('refuses a blank name and a support area above the deck, and saves a measured one', async () => {
    const { page, context } = await open('?details=1')
    const dialog = page.getByRole('dialog', { name: 'Pallet contents' })
    await dialog.getByRole('img', { name: 'Pallet contents layout' }).waitFor()
    const name = dialog.getByRole('textbox', { name: 'Name' })
    const save = dialog.getByRole('button', { name: 'Save' })
    await name.fill('   ')
    assert.equal(await save.isDisabled(), true)
    await name.fill('Export 1')
    const area = dialog.getByRole('spinbutton', { name: 'Actual support area, cm²' })
    await area.fill('9601')
    await save.click()
    assert.equal(await dialog.getByRole('alert').innerText(), 'The measured support area must be positive and no greater than the pallet footprint.')
    await area.fill('4800')
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/pallet-details.png`, fullPage: true })
    await save.click()
    await dialog.waitFor({ state: 'detached' })
    const saved = (await page.evaluate(() => window.__projectCargo())).filter((r) => r.pallet && r.name === 'Export 1')
    assert.deepEqual(saved.map((r) => r.bearingArea), [4800])
    await context.close()
  })
})
