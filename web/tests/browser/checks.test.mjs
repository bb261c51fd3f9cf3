// The checks tab, the run dialogs and the history dialog of a real store in Debian's Chromium, against a
// Vite-built fixture page served from loopback: an axle over its limit, a stale plan that leaves the balancing
// button off, the unplaced list, the reviews of scripted searches applied through the store, and the
// optimiser's change reason shown in English in the history. Run: node --test tests/browser/checks.test.mjs
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'

const SHOTS = process.argv.includes('--screenshots') ? '/tmp' : undefined

const fixture = fixtureSuite('checks')

async function open(query = '') {
  const opened = await fixture.open(query, { context: { viewport: { width: 1100, height: 1400 } } })
  await opened.page.getByRole('heading', { name: 'Plan check' }).waitFor()
  return opened
}

const recorded = (page, what) => page.evaluate((name) => (typeof window.__checks[name] === 'function' ? window.__checks[name]() : window.__checks[name]), what)

describe('checks tab in Chromium', () => {
  it('marks the overloaded axle, offers balancing and lists the unplaced unit', async () => {
    const { page, context } = await open()
    assert.equal(await page.locator('.checks-tab-label__dot').count(), 1)
    const axles = page.getByRole('region', { name: 'Axle loads' })
    const over = axles.locator('tr[data-status="over"]')
    assert.equal(await over.count(), 1)
    assert.match(await over.innerText(), /Exceeded/)
    assert.match(await over.innerText(), /1,000\.0/)
    const balance = axles.getByRole('button', { name: 'Axle load balancing' })
    assert.equal(await balance.isEnabled(), true)
    await balance.click()
    await page.getByText('Attempts checked: 17').waitFor()
    assert.deepEqual(await recorded(page, 'requests'), [{ operation: 'optimize-axles', terminated: false }])
    const unplaced = page.getByRole('button', { name: /Crate B/ })
    assert.match(await unplaced.innerText(), /No location found/)
    assert.match(await page.getByRole('heading', { name: /Not placed · 1/ }).innerText(), /1/)
    await unplaced.click()
    const dialog = await recorded(page, 'dialog')
    assert.deepEqual([dialog.kind, dialog.row.id, dialog.isNew], ['cargo-form', 'b', false])
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/checks-tab.png`, fullPage: true })
    await context.close()
  })

  it('keeps the balancing button off and the rows pending for a stale plan', async () => {
    const { page, context } = await open('?plan=stale')
    assert.equal(await page.getByRole('button', { name: 'Axle load balancing' }).isDisabled(), true)
    await page.getByText('Calculate current plan to verify placement.').waitFor()
    assert.equal(await page.locator('.checks-row[data-state="ok"]').count(), 0)
    // Every row has a weight and a stale plan's unplaced units do not count: no warning dot.
    assert.equal(await page.locator('.checks-tab-label__dot').count(), 0)
    assert.equal(await page.getByRole('region', { name: 'Layout quality' }).count(), 0)
    await context.close()
  })

  it("shows the optimiser's reason in English, five versions first and restores an older one", async () => {
    const { page, context } = await open('?history=1')
    await page.getByRole('button', { name: 'Load history · v7' }).click()
    const dialog = page.getByRole('dialog', { name: "This load's history" })
    await dialog.getByText('Version 7 · Improvement accepted: Below center of gravity').waitFor()
    assert.equal(await dialog.getByRole('button', { name: /^Version \d/ }).count(), 5)
    await dialog.getByRole('button', { name: 'Show earlier · 2' }).click()
    assert.equal(await dialog.getByRole('button', { name: /^Version \d/ }).count(), 7)
    assert.equal(await dialog.getByRole('button', { name: /Restore version/ }).count(), 0)
    await dialog.getByRole('button', { name: /^Version 3 / }).click()
    await dialog.getByRole('heading', { name: 'Version preview 3' }).waitFor()
    await dialog.getByRole('region', { name: 'Layout quality' }).waitFor()
    const third = (await recorded(page, 'history')).entries.find((e) => e.number === 3)
    await dialog.getByRole('button', { name: 'Restore version 3' }).click()
    await dialog.waitFor({ state: 'detached' })
    // The restore is a new version of its own, and the restored layout is the stored plan again.
    const restored = (await recorded(page, 'history')).entries.at(-1)
    assert.deepEqual([restored.number, restored.restoredFrom], [8, third.id])
    assert.deepEqual((await recorded(page, 'plan')).placements, third.plan.placements)
    assert.deepEqual(await recorded(page, 'notices'), ['Версия восстановлена. Предыдущее состояние сохранено в истории.'])
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/checks-history.png` })
    await context.close()
  })

  it('reviews a proposal against the current layout and applies it', async () => {
    const { page, context } = await open('?review=1')
    await page.getByRole('button', { name: 'Improve layout' }).click()
    const dialog = page.getByRole('dialog', { name: 'Improve current layout' })
    await dialog.getByText(/Attempts checked: 42 · 1\.2s\./).waitFor()
    assert.equal(await dialog.getByRole('button', { name: 'Below center of gravity' }).getAttribute('aria-pressed'), 'true')
    assert.match(await dialog.locator('.checks-raised').innerText(), /Container 1: 20\.00 cm → 40\.00 cm · above/)
    await dialog.getByRole('alert').getByText(/direct feed is not yet confirmed for 2 places/).waitFor()
    // Both columns say what their plan carries, beside what it places.
    for (const column of ['Now', 'Proposed']) {
      assert.match(await dialog.getByRole('region', { name: column }).innerText(), /Placed cargo mass\s+[\d,.]+ kg\s+Placed cargo volume · fill rate\s+[\d.]+ m³ · [\d.]+%/)
    }
    // The proposal's layout is drawn from the side, its units among them.
    assert.ok((await dialog.getByRole('img', { name: 'Cargo height in preview' }).locator('.layout-preview__unit').count()) > 0)
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/checks-review.png` })
    const proposed = await page.evaluate(() => window.__checks.runs().optimisation.reply.candidates[0].plan.placements)
    await dialog.getByRole('button', { name: 'Apply improvement' }).click()
    await dialog.waitFor({ state: 'detached' })
    assert.deepEqual((await recorded(page, 'plan')).placements, proposed)
    assert.equal((await recorded(page, 'history')).entries.at(-1).reason, 'Принято улучшение: Ниже центр тяжести')
    assert.deepEqual(await recorded(page, 'notices'), ['Улучшение принято. Предыдущая раскладка сохранена в истории.'])
    await context.close()
  })

  it('says that nothing was found and offers only keeping the layout', async () => {
    const { page, context } = await open('?review=none')
    const before = await recorded(page, 'plan')
    await page.getByRole('button', { name: 'Improve layout' }).click()
    const dialog = page.getByRole('dialog', { name: 'Improve current layout' })
    await dialog.getByText(/No improvement in the selected metrics was found/).waitFor()
    assert.equal(await dialog.getByRole('button', { name: 'Apply improvement' }).count(), 0)
    await dialog.getByRole('button', { name: 'Keep current' }).click()
    await dialog.waitFor({ state: 'detached' })
    assert.equal((await recorded(page, 'runs')).optimisation, null)
    assert.deepEqual(await recorded(page, 'plan'), before)
    await context.close()
  })

  it('stops a running axle search, then reviews the balancing proposal and applies it', async () => {
    const { page, context } = await open()
    const balance = page.getByRole('region', { name: 'Axle loads' }).getByRole('button', { name: 'Axle load balancing' })
    await balance.click()
    // While it runs, the toolbar shows the search's progress and its stop.
    await page.getByText('Attempts checked: 17').waitFor()
    await page.getByRole('button', { name: 'Stop search' }).click()
    await page.getByText('Search stopped. Current plan saved.').waitFor()
    assert.equal((await recorded(page, 'runs')).axleSearching, false)
    assert.deepEqual(await recorded(page, 'requests'), [{ operation: 'optimize-axles', terminated: true }])
    await balance.click()
    // The search answers only once it has been asked: its progress shows when it has.
    await page.getByText('Attempts checked: 17').waitFor()
    await page.evaluate(() => window.__checks.answer())
    const dialog = page.getByRole('dialog', { name: 'Axle load balancing' })
    await dialog.getByText(/Attempts checked: \d+ · /).waitFor()
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/checks-axles.png` })
    const now = dialog.getByRole('region', { name: 'Now' })
    assert.equal(await now.locator('tr[data-status="over"]').count(), 1)
    await dialog.getByRole('combobox', { name: 'Container in preview' }).waitFor()
    const proposed = dialog.getByRole('region', { name: 'Proposed' })
    // The proposal moves load off the overloaded group: its figure changes.
    const rear = (region) => region.getByRole('row', { name: /Semitrailer axle group/ }).innerText()
    assert.notEqual(await rear(proposed), await rear(now))
    const proposal = await page.evaluate(() => window.__checks.runs().axleBalance.reply.candidates[0].plan.placements)
    await dialog.getByRole('button', { name: 'Apply improvement' }).click()
    await dialog.waitFor({ state: 'detached' })
    assert.deepEqual((await recorded(page, 'plan')).placements, proposal)
    assert.equal((await recorded(page, 'history')).entries.at(-1).reason, 'Принята балансировка по осям')
    assert.deepEqual(await recorded(page, 'notices'), ['Поиск остановлен. Текущий план сохранён.', 'Балансировка по осям применена. Предыдущий план сохранён в истории.'])
    await context.close()
  })

  it("judges the container against the user's own limits and shows their source as text", async () => {
    const { page, context } = await open('?balance=1')
    const panel = page.getByRole('region', { name: 'Cargo balance in the container' })
    await panel.getByRole('heading', { name: 'Custom limits' }).waitFor()
    assert.ok((await panel.locator('tr[data-status="over"]').count()) >= 1)
    await panel.getByText('Selected reference exceeded').first().waitFor()
    await panel.getByText('https://example.invalid/operator-sheet').waitFor()
    assert.equal(await panel.getByRole('link').count(), 0)
    await context.close()
  })
})
