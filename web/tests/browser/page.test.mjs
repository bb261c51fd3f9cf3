// The planner page's connectors over a real store in Debian's Chromium, against a Vite-built fixture page
// served from loopback: the full experience's figures, toolbar, layout search, distribution and export menu
// with the instructions progress, and the simple experience's guide, result card and document settings.
// Run: node --test tests/browser/page.test.mjs (add --screenshots to save them in /tmp)
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'
import { noticesFrom, recordNotices } from './notices.mjs'

const SHOTS = process.argv.includes('--screenshots') ? '/tmp' : undefined

const fixture = fixtureSuite('page')

async function open(query = '') {
  const opened = await fixture.open(query, { context: { viewport: { width: 1200, height: 900 } }, prepare: (context) => context.addInitScript(recordNotices) })
  await opened.page.getByRole('button', { name: 'Recalculate' }).or(opened.page.getByRole('button', { name: 'Calculate loading' })).first().waitFor()
  return opened
}

const recorded = (page, what) => page.evaluate((name) => (typeof window.__page[name] === 'function' ? window.__page[name]() : window.__page[name]), what)

describe('planner page connectors in Chromium', () => {
  it('shows the full experience: figures, toolbar, distribution and the export progress', async () => {
    const { page, context } = await open()
    await page.getByRole('status').filter({ hasText: 'Plan calculated' }).waitFor()
    const fill = page.getByRole('region', { name: 'Volume fill' })
    assert.match(await fill.innerText(), /3 of 4 places placed/)
    assert.match(await page.getByRole('region', { name: 'Transport' }).innerText(), /01/)
    assert.equal(await page.getByRole('button', { name: 'Pallets' }).isEnabled(), true)
    await page.getByRole('button', { name: 'Load history · v4' }).click()
    assert.deepEqual(await recorded(page, 'dialog'), { kind: 'history' })
    await page.getByText('Changes are saved in this load\'s history.', { exact: false }).waitFor()

    const exportButton = page.getByRole('button', { name: 'Export', exact: true })
    await exportButton.click()
    const instructions = page.getByRole('button', { name: 'Loading instructions · PDF' })
    assert.equal(await page.getByRole('button', { name: 'Pallet labels · PDF' }).isDisabled(), true)
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/page-full-menu.png` })
    await instructions.click()
    await page.getByRole('button', { name: 'Instructions 3/12' }).waitFor()
    assert.equal(await page.getByRole('group', { name: 'Export' }).count(), 0)
    await page.evaluate(() => window.__page.finishReport({ status: 'ok', delivery: 'download' }))
    await page.getByText('Loading instructions downloaded').waitFor()
    await exportButton.waitFor()
    assert.deepEqual(await recorded(page, 'reports'), ['en'])
    assert.deepEqual(await recorded(page, 'usage'), ['instruction_exported', 'first_pdf_under_1m'])

    // A distribution change edits the project, so the plan is no longer current.
    assert.equal(await page.getByRole('checkbox', { name: /Low center of gravity/ }).isChecked(), true)
    await page.getByRole('combobox', { name: 'Cargo distribution' }).selectOption('weight')
    assert.equal(await page.getByRole('combobox', { name: 'Cargo distribution' }).inputValue(), 'weight')
    await page.getByRole('status').filter({ hasText: 'Draft' }).waitFor()
    const edited = await recorded(page, 'project')
    assert.deepEqual([edited.strategy, edited.distribution], ['balanced', 'weight'])

    // A click anywhere outside the open menu closes it.
    await exportButton.click()
    await page.getByRole('group', { name: 'Export' }).waitFor()
    await page.getByRole('heading', { name: 'Order 17' }).click()
    await page.getByRole('group', { name: 'Export' }).waitFor({ state: 'detached' })
    await context.close()
  })

  it('turns the weight choices off and explains why while a weight is unknown', async () => {
    const { page, context } = await open('?weight=unknown&plan=none')
    const select = page.getByRole('combobox', { name: 'Cargo distribution' })
    assert.equal(await select.locator('option[value="weight"]').isDisabled(), true)
    assert.equal(await select.locator('option[value="combined"]').isDisabled(), true)
    assert.equal(await page.getByRole('checkbox', { name: /Center mass/ }).isDisabled(), true)
    await page.getByText('First, specify the weight of all cargo.').waitFor()
    assert.match(await page.getByRole('region', { name: 'Volume fill' }).innerText(), /Will appear after calculation/)
    assert.match(await page.getByRole('region', { name: 'Cargo volume' }).innerText(), /Weight not set: 3 places/)
    await page.getByRole('button', { name: 'Export', exact: true }).click()
    assert.equal(await page.getByRole('button', { name: 'Loading Plan · PDF' }).isDisabled(), true)
    await page.getByRole('button', { name: 'Loading Plan · PDF' }).getByText('First, calculate the current plan.').waitFor()
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/page-full-unknown.png` })
    assert.deepEqual(await recorded(page, 'reports'), [])
    await context.close()
  })

  it("shows a running layout search's progress in the toolbar and stops it", async () => {
    const { page, context } = await open()
    await page.getByRole('button', { name: 'Improve layout' }).click()
    await page.getByText('Attempts checked: 7').waitFor()
    assert.equal(await page.getByRole('button', { name: 'Improve layout' }).isDisabled(), true)
    const notices = await noticesFrom(page)
    await page.getByRole('button', { name: 'Stop search' }).click()
    await notices.shown('Search stopped. Current plan saved.')
    await page.getByText("Changes are saved in this load's history.", { exact: false }).waitFor()
    assert.deepEqual(await recorded(page, 'requests'), [{ operation: 'optimize', terminated: true }])
    assert.equal(await page.getByRole('button', { name: 'Improve layout' }).isEnabled(), true)
    await context.close()
  })

  it('shows the simple experience: guide, result card and document settings', async () => {
    const { page, context } = await open('?report=missing')
    await page.getByRole('button', { name: 'Simple mode' }).click()
    assert.equal(await page.getByRole('button', { name: 'Simple mode' }).getAttribute('aria-pressed'), 'true')
    await page.getByRole('heading', { name: 'Placed 3 of 4 cargo units in 1 transport unit.' }).waitFor()
    await page.getByText('Placed 3 of 4. Check remaining places.').waitFor()
    assert.equal(await page.getByRole('button', { name: /Calculate loading/ }).count(), 1)
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/page-simple.png`, fullPage: true })

    await page.getByRole('button', { name: 'Hide tips' }).click()
    await page.getByRole('button', { name: 'Show tips' }).click()
    await page.getByRole('button', { name: 'Hide tips' }).waitFor()

    await page.getByText('Document: English').waitFor()
    await page.getByRole('button', { name: 'Document settings' }).click()
    const dialog = page.getByRole('dialog', { name: 'Document settings' })
    await dialog.getByRole('combobox', { name: 'Document language' }).selectOption('de')
    await dialog.getByRole('combobox', { name: 'Second instruction language' }).selectOption('pl')
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/page-simple-document.png` })
    await dialog.getByRole('button', { name: 'Done' }).click()
    await page.getByText('Document: Deutsch + Polski').waitFor()
    const stored = await recorded(page, 'project')
    assert.deepEqual([stored.documentLanguage, stored.documentSecondaryLanguage], ['de', 'pl'])

    // The report module is not available: the failure is shown, never a success.
    await page.getByRole('button', { name: 'Loading Plan · PDF' }).click()
    await page.getByText('Failed to create PDF').waitFor()
    assert.deepEqual(await recorded(page, 'usage'), [])
    await context.close()
  })
})
