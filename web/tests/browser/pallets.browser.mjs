// Pallets on the real page over a scripted host: the demo cargo built onto pallets in a project shown in
// inches and pounds, applied, calculated into a plan, a pallet row renamed in its details, and undo bringing
// the boxes back.
import assert from 'node:assert/strict'
import { healthyHost } from './host_tables.js'
import { noticesFrom } from './notices.mjs'

const commits = Array.from({ length: 60 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))
const WINDOW = { width: 1280, height: 820 }

/** A figure with a metric unit in a text that should show inches and pounds only. */
const METRIC_FIGURE = /\d\s*(kg|cm|m²|cm²)(?![\w²])/

/** The names of the cargo list's rows, in order (each name button is titled with its hint). */
const cargoNames = (page) => page.getByTitle(/ — click to select, double-click to edit$/).allInnerTexts()

export default [
  {
    name: 'the demo boxes become pallets in inches and pounds that calculate into a plan; a pallet is renamed and undo brings the boxes back',
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    timeout: 120_000,
    run: async ({ page }) => {
      await page.setViewportSize(WINDOW)
      await page.getByRole('button', { name: /Load demo data/ }).click()
      await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 60_000 })
      assert.deepEqual(await cargoNames(page), ['Box'])
      await page.getByRole('button', { name: 'Project Settings' }).click()
      await page.getByRole('dialog').locator('select').first().selectOption({ label: 'Inches and pounds' })
      await page.getByRole('dialog').getByRole('button', { name: 'Save' }).click()
      await page.getByRole('dialog').waitFor({ state: 'detached' })

      await page.getByText('Advanced', { exact: true }).click()
      await page.getByRole('button', { name: 'Pallets', exact: true }).click()
      const planner = page.getByRole('dialog', { name: 'Cargo palletizing' })
      await planner.waitFor()
      assert.equal(await planner.getByRole('checkbox', { name: /Box/ }).isChecked(), true)
      // Every figure the dialog shows or edits is in inches and pounds: the rows, the fields, the EPAL note.
      await planner.getByRole('checkbox', { name: /^Box · 30 places · 23\.62 × 15\.75 × 15\.75 in$/ }).waitFor()
      assert.equal(await planner.getByRole('spinbutton', { name: 'Pallet length, in' }).inputValue(), '47.24')
      assert.equal(await planner.getByRole('spinbutton', { name: 'Empty pallet mass, lb' }).inputValue(), '55.12')
      await planner.getByText('EUR dimensions of 47.24 × 31.5 in and mass of about 55.12 lb are an EPAL 1 reference.', { exact: false }).waitFor()
      assert.doesNotMatch(await planner.innerText(), METRIC_FIGURE)
      await page.screenshot({ path: '/tmp/stowra-pallet-planner.png' })
      await planner.getByRole('button', { name: 'Calculate pallets' }).click()
      await planner.getByRole('heading', { name: 'Pallet preview' }).waitFor({ timeout: 30_000 })
      // 60 × 40 × 40 cm boxes: four a layer on a EUR deck, three layers under 135.6 cm.
      await planner.getByText('Source units: 30; pallets: 3; unplaced: 0').waitFor()
      await planner.getByRole('img', { name: 'Pallet contents layout' }).waitFor()
      await planner.getByText(/^Dimensions: 47\.24 × 31\.5 × [\d.]+ in$/).waitFor()
      assert.doesNotMatch(await planner.innerText(), METRIC_FIGURE)
      await page.screenshot({ path: '/tmp/stowra-pallet-preview.png' })
      const notices = await noticesFrom(page)
      await planner.getByRole('button', { name: 'Apply pallets' }).click()
      await planner.waitFor({ state: 'detached' })
      await notices.shown('Pallets saved. Calculate their positions in the vehicle.')
      assert.deepEqual(await cargoNames(page), ['Pallet 1', 'Pallet 2', 'Pallet 3'])

      await page.getByRole('button', { name: 'Calculate loading' }).first().click()
      await page.getByText('Placed 3 of 3 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })

      await page.getByRole('button', { name: 'Edit Pallet 2' }).click()
      const details = page.getByRole('dialog', { name: 'Pallet contents' })
      await details.getByRole('img', { name: 'Pallet contents layout' }).waitFor()
      assert.match(await details.innerText(), /Gross mass: 584\.22 lb/)
      assert.doesNotMatch(await details.innerText(), METRIC_FIGURE)
      await page.screenshot({ path: '/tmp/stowra-pallet-details.png' })
      await details.getByRole('textbox', { name: 'Name' }).fill('Export B')
      await details.getByRole('button', { name: 'Save' }).click()
      await details.waitFor({ state: 'detached' })
      assert.deepEqual(await cargoNames(page), ['Pallet 1', 'Export B', 'Pallet 3'])

      const undo = page.getByRole('button', { name: 'Undo change' })
      await undo.click()
      await page.getByTitle('Pallet 2 — click to select, double-click to edit').waitFor()
      await undo.click()
      await page.getByTitle('Box — click to select, double-click to edit').waitFor()
      assert.deepEqual(await cargoNames(page), ['Box'])
    },
  },
]
