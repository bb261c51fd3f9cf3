// Fleet selection on the real page: "Find transport" opens the dialog for the demo project, shown in inches
// and pounds; the real fleet worker ranks the fleets and the applied one becomes the project's transport as
// one undo step with its history entry; a job of 2,500 boxes in one container is compared; a worker that
// never answers is ended by the watchdog, and its late answer is ignored; sacks that a 13.6 m trailer leaves
// out for want of room are listed with Find transport beside them, which opens the search.
import assert from 'node:assert/strict'
import { healthyHost } from './host_tables.js'
import { menuUndo } from './host_waits.mjs'
import { pauseClock } from './page_clock.mjs'
import { snapshotOf, storedCopy } from './workspace_files.mjs'
import { noticesFrom } from './notices.mjs'
import { copyCaughtUp } from './saving.mjs'

const commits = Array.from({ length: 60 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))

const PLAN_TABS = () => [...document.querySelectorAll('.plan-card [role=tab]')].map((tab) => tab.textContent.trim())

/** A figure with a metric unit in a text that should show inches and pounds only. */
const METRIC_FIGURE = /\d\s*(kg|cm|m²|cm²)(?![\w²])/

async function openFleetDialog(page, { imperial = false } = {}) {
  await page.getByRole('button', { name: /Load demo data/ }).click()
  await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })
  await page.getByRole('button', { name: 'Full mode' }).click()
  await page.locator('.planner-pill[data-state="ready"]').waitFor({ timeout: 30_000 })
  if (imperial) {
    await page.getByRole('button', { name: 'Project Settings' }).click()
    await page.getByRole('dialog').locator('select').first().selectOption({ label: 'Inches and pounds' })
    await page.getByRole('dialog').getByRole('button', { name: 'Save' }).click()
    await page.getByRole('dialog').waitFor({ state: 'detached' })
  }
  await page.getByRole('button', { name: 'Find transport' }).click()
  const dialog = page.getByRole('dialog', { name: 'Find transport' })
  await dialog.waitFor()
  return dialog
}

// Fleet workers are replaced by one that takes its request and never answers; the packing worker stays real.
function silentFleetWorker() {
  const Real = window.Worker
  window.__fleetWorker = null
  function Worker(url, options) {
    if (options?.name !== 'fleet-selection.worker') return new Real(url, options)
    const fake = { onmessage: null, onerror: null, posted: 0, terminated: false }
    fake.postMessage = () => void (fake.posted += 1)
    fake.terminate = () => void (fake.terminated = true)
    fake.addEventListener = () => {}
    fake.removeEventListener = () => {}
    window.__fleetWorker = fake
    return fake
  }
  Worker.prototype = Real.prototype
  window.Worker = Worker
}

// 48 light sacks on a 13.6 m trailer: two tiers of 22 fill its floor plan, 4 are left out though the trailer
// keeps payload and volume to spare, so nothing proves it cannot take them.
function sacksOnATrailer() {
  const sacks = { id: 'd7a83ef2-c559-4317-b343-08ab21b61770', name: 'Sacks', length: 120, width: 100, height: 130, quantity: 48, weight: 10, shape: 'box', color: '#c9a46a', upright: true, stackable: true, floorOnly: false, note: '' }
  const trailer = { preset: 'truck', name: 'Еврофура 13,6 м', length: 1360, width: 245, height: 270, doorWidth: 245, doorHeight: 265, payload: 24000, count: 1, gap: 0 }
  const project = { id: '3b1f6c2e-8d4a-4e5f-9a6b-7c8d9e0f1a2b', name: 'Sacks to the mill', reference: '', origin: '', destination: '', updatedAt: '2026-03-01T10:00:00.000Z', cargo: [sacks], equipment: trailer, strategy: 'compact' }
  const snapshot = snapshotOf([project])
  return { ...snapshot, preferences: { ...snapshot.preferences, plannerExperience: 'full', tab: 'checks' } }
}

export default [
  {
    name: 'sacks left out for want of room are listed with the generic reason and Find transport, which opens the search',
    host: healthyHost({ recovery_read: storedCopy(sacksOnATrailer()), recovery_commit: commits }),
    query: '?lang=en',
    timeout: 90_000,
    run: async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      // The full experience calculates the stored project without a plan by itself.
      const list = page.getByRole('region', { name: /^Not placed · \d+$/ })
      await list.waitFor({ timeout: 60_000 })
      const unplaced = Number((await list.getAttribute('aria-label')).match(/\d+$/)[0])
      assert.ok(unplaced > 0 && unplaced < 48, `${unplaced} sacks left out`)
      const row = list.getByRole('button', { name: /^Sacks/ })
      assert.match(await row.innerText(), /No location found considering support, orientation, gaps, delivery method, and weight limit\./)
      assert.match(await row.innerText(), new RegExp(`${unplaced} pcs\\.`))
      // No shortage is claimed: neither a cause beside the reason nor that the transport cannot take the cargo.
      assert.equal(await list.locator('.checks-unplaced__cause').count(), 0)
      await list.getByText('These units are not in the plan for the current transport. Compare other options in “Find transport”.').waitFor()
      assert.equal(await list.getByText('The current transport cannot take all the cargo.', { exact: false }).count(), 0)
      await list.scrollIntoViewIfNeeded()
      await page.screenshot({ path: '/tmp/stowra-unplaced-sacks.png' })
      await list.getByRole('button', { name: 'Find transport' }).click()
      const dialog = page.getByRole('dialog', { name: 'Find transport' })
      await dialog.getByRole('button', { name: 'Compare transport' }).waitFor()
      await page.screenshot({ path: '/tmp/stowra-unplaced-find-transport.png' })
    },
  },
  {
    name: 'the real fleet worker ranks the demo project in inches and pounds; the applied fleet is one undo step with its history entry',
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    timeout: 120_000,
    run: async ({ page, host }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      const dialog = await openFleetDialog(page, { imperial: true })
      assert.ok((await page.evaluate(PLAN_TABS)).every((tab) => tab.includes('VAN')))
      await menuUndo(page, host, false)
      assert.doesNotMatch(await dialog.innerText(), METRIC_FIGURE)
      await dialog.getByRole('button', { name: 'Compare transport' }).click()
      await dialog.getByRole('heading', { name: 'Evaluated options' }).waitFor({ timeout: 60_000 })
      assert.match(await dialog.innerText(), /Attempts: \d+ · time: [\d.]+ s/)
      const cards = dialog.getByRole('radiogroup', { name: 'Evaluated options' }).getByRole('radio')
      // The van places everything at the best fill, but its plan is the current one: it is shown, not applied.
      assert.match(await cards.first().innerText(), /Current fleet/)
      assert.equal(await cards.first().getAttribute('aria-checked'), 'true')
      await dialog.getByText('The current fleet is shown for comparison: the accepted plan is already saved and is not replaced.').waitFor()
      // The current fleet was packed again for the comparison; its card names what the user's plan places.
      assert.match(await cards.first().innerText(), /Packed again for comparison\. Your current plan places 30 of 30 units\./)
      // The preview's quality figures follow the project's units.
      await dialog.getByRole('region', { name: 'Layout quality' }).screenshot({ path: '/tmp/stowra-fleet-quality.png' })
      const quality = await dialog.getByRole('region', { name: 'Layout quality' }).innerText()
      assert.doesNotMatch(quality, METRIC_FIGURE)
      assert.match(quality, /\d in\b/)
      assert.match(quality, /\d ft²/)
      assert.doesNotMatch(await dialog.innerText(), METRIC_FIGURE)
      assert.equal(await dialog.getByRole('button', { name: 'Apply selected fleet' }).isDisabled(), true)
      await page.screenshot({ path: '/tmp/stowra-fleet-dialog.png' })
      await dialog.getByRole('heading', { name: 'Evaluated options' }).scrollIntoViewIfNeeded()
      await page.screenshot({ path: '/tmp/stowra-fleet-results.png' })
      await dialog.getByRole('heading', { name: 'Selected option preview' }).scrollIntoViewIfNeeded()
      await page.screenshot({ path: '/tmp/stowra-fleet-preview.png' })

      const other = cards.filter({ hasNotText: 'Current fleet' }).first()
      const summary = await other.locator('.fleet-card__summary').innerText()
      const notices = await noticesFrom(page)
      await other.click()
      await dialog.getByRole('combobox', { name: 'Container in preview' }).waitFor()
      await dialog.getByRole('button', { name: 'Apply selected fleet' }).click()
      await notices.shown('Transport and layout applied. The previous plan is preserved in history.', { timeout: 30_000 })
      assert.equal(await page.getByRole('dialog').count(), 0)
      const tabs = await page.evaluate(PLAN_TABS)
      assert.equal(tabs.length, Number(summary.split(' × ')[0]), `the plan shows ${tabs.join(', ')} for ${summary}`)
      assert.ok(tabs.every((tab) => !tab.includes('VAN')), `the plan still shows the van: ${tabs.join(', ')}`)
      await menuUndo(page, host, true)

      // The history holds the change under its reason, and its version preview draws the new layout.
      await page.getByRole('button', { name: /^Load history · v\d+$/ }).click()
      const history = page.getByRole('dialog')
      await history.getByRole('button', { name: /^Version \d+ · Selected transport applied/ }).waitFor()
      await history.getByRole('img', { name: 'Cargo height in preview' }).waitFor()
      await page.screenshot({ path: '/tmp/stowra-fleet-history.png' })
      await page.keyboard.press('Escape')
      await history.waitFor({ state: 'detached' })

      // One undo step: Ctrl+Z brings the van and its plan back, and nothing is left to undo.
      await page.locator('body').click({ position: { x: 700, y: 110 } })
      await page.keyboard.press('Control+z')
      await page.waitForFunction(() => [...document.querySelectorAll('.plan-card [role=tab]')].every((tab) => tab.textContent.includes('VAN')))
      await menuUndo(page, host, false)
    },
  },
  {
    name: 'a job of 2,500 boxes that one 40′ container holds is compared with the real fleet worker',
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    timeout: 180_000,
    run: async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      await page.getByRole('button', { name: 'Upload Excel or CSV' }).click()
      const importing = page.getByRole('dialog', { name: 'Import cargo' })
      const csv = ['name;length_cm;width_cm;height_cm;quantity;weight_kg', 'Small box;15;15;15;2500;1'].join('\r\n')
      await importing.getByTestId('cargo-import-file').setInputFiles({ name: 'boxes.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) })
      await importing.getByRole('button', { name: 'Import 1 item' }).click()
      await importing.waitFor({ state: 'detached' })
      await page.getByRole('button', { name: 'Full mode' }).click()
      let notices = await noticesFrom(page)
      await page.getByRole('button', { name: 'Calculate loading' }).first().click()
      await notices.shown('All 2500 places placed', { timeout: 60_000 })
      await page.getByRole('button', { name: 'Find transport' }).click()
      const dialog = page.getByRole('dialog', { name: 'Find transport' })
      await dialog.getByRole('button', { name: 'Compare transport' }).click()
      await dialog.getByRole('heading', { name: 'Evaluated options' }).waitFor({ timeout: 60_000 })
      assert.equal(await dialog.getByText('Could not complete the transport search.', { exact: false }).count(), 0)
      const cards = dialog.getByRole('radiogroup', { name: 'Evaluated options' }).getByRole('radio')
      const current = cards.filter({ hasText: 'Current fleet' })
      assert.match(await current.innerText(), /2500 \/ 2500/)
      await page.screenshot({ path: '/tmp/stowra-fleet-2500.png' })
      // The best option places every box too and becomes the job's transport.
      const best = cards.filter({ hasText: 'Best evaluated option' })
      assert.match(await best.innerText(), /2500 \/ 2500/)
      notices = await noticesFrom(page)
      await best.click()
      await dialog.getByRole('button', { name: 'Apply selected fleet' }).click()
      await notices.shown('Transport and layout applied. The previous plan is preserved in history.', { timeout: 30_000 })
    },
  },
  {
    name: 'a fleet worker that never answers is ended at 17 s and its late answer is ignored',
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    timeout: 90_000,
    before: async ({ context }) => {
      await context.addInitScript(silentFleetWorker)
      await context.clock.install()
    },
    run: async ({ page }) => {
      const dialog = await openFleetDialog(page)
      // The clock holds still only once the automatic copy is current and the search is offered: a copy
      // still due, or on its way, would wait on the page's timers for ever, and the search with it.
      await copyCaughtUp(page)
      await dialog.getByRole('button', { name: 'Compare transport', disabled: false }).waitFor()
      // From here the page's time moves only as the test says, however long the steps between take.
      await pauseClock(page)
      await dialog.getByRole('button', { name: 'Compare transport' }).click()
      await dialog.getByRole('button', { name: 'Stop search' }).waitFor()
      assert.deepEqual(await page.evaluate(() => ({ posted: window.__fleetWorker.posted, terminated: window.__fleetWorker.terminated })), { posted: 1, terminated: false })
      await page.clock.runFor(16_900)
      assert.equal(await dialog.getByRole('button', { name: 'Stop search' }).count(), 1)
      await page.clock.runFor(200)
      await dialog.getByText('The search stopped at the time limit. The current plan is preserved. Try again with fewer options.').waitFor()
      assert.equal(await page.evaluate(() => window.__fleetWorker.terminated), true)
      await page.evaluate(() => window.__fleetWorker.onmessage?.({ data: { error: 'Не удалось подобрать транспорт.' } }))
      assert.equal(await dialog.getByText('Could not find transport.').count(), 0)
      await dialog.getByText('The search stopped at the time limit.', { exact: false }).waitFor()
      assert.equal(await dialog.getByRole('button', { name: 'Compare transport' }).isEnabled(), true)
      // The plan and the transport are those of before the search.
      assert.ok((await page.evaluate(PLAN_TABS)).every((tab) => tab.includes('VAN')))
    },
  },
]
