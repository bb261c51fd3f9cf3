// The transport tab in Debian's Chromium, against a Vite-built harness page served from
// loopback. Run: node --test tests/browser/transport.test.mjs (in web/).
import assert from 'node:assert/strict'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'

// Screenshots for a person to look at; nothing compares them.
const SHOTS = process.argv.includes('--screenshots') ? '/tmp' : undefined

const fixture = fixtureSuite('transport')

async function openTab(query = '') {
  const opened = await fixture.open(query, { context: { viewport: { width: 1100, height: 900 } } })
  await opened.page.getByRole('heading', { name: 'Containers and transport' }).waitFor()
  return opened
}

const saves = (page) => page.evaluate(() => window.__transportSaves)
const field = (page, name) => page.getByLabel(name, { exact: true })

describe('transport tab in Chromium', () => {
  it('editing the length of a 40 ft container saves it as your own transport without its axle model', async () => {
    const { page, context } = await openTab()
    if (SHOTS) await page.screenshot({ path: join(SHOTS, 'transport-full.png'), fullPage: true })
    assert.equal(await page.getByRole('checkbox', { name: 'Calculate axle loads', exact: true }).isChecked(), true)
    await field(page, 'Length').fill('1250')
    assert.equal(await page.getByRole('checkbox', { name: 'Calculate axle loads', exact: true }).isChecked(), false)
    await page.getByText('Custom parameters').waitFor()
    await page.getByRole('button', { name: 'Apply parameters' }).click()
    const [save] = await saves(page)
    assert.equal(save.recalculate, false)
    assert.equal(save.equipment.preset, 'custom')
    assert.equal(save.equipment.name, 'Свой транспорт')
    assert.equal(save.equipment.length, 1250)
    assert.equal('axles' in save.equipment, false)
    assert.deepEqual(save.containers, [{ ...save.equipment, count: 1 }])
    // A required figure left empty is not saved with its old value; the field is shown instead.
    await field(page, 'Payload capacity').fill('')
    await page.getByRole('button', { name: 'Apply parameters' }).click()
    await page.waitForFunction(() => document.activeElement?.id === document.querySelector('input[data-quantity="mass"]')?.id)
    assert.equal((await saves(page)).length, 1)
    await context.close()
  })

  it('an axle limit alone changes only the axle model of the saved bodies', async () => {
    const { page, context } = await openTab()
    await field(page, 'Allowable kingpin load').fill('12000')
    await page.getByRole('button', { name: 'Apply parameters' }).click()
    const [save] = await saves(page)
    assert.equal(save.equipment.preset, '40dc')
    assert.equal(save.equipment.length, 1203)
    assert.equal(save.equipment.axles.frontLimit, 12000)
    assert.equal(save.equipment.axles.frontSupportX, 120)
    await context.close()
  })

  it('count 2 → 4 → 1 keeps the first body and falls back to all containers', async () => {
    const { page, context } = await openTab('?fleet=mixed')
    const count = field(page, 'Quantity')
    await count.fill('4')
    const fleet = page.getByRole('group', { name: 'Fleet' }).getByRole('button')
    assert.equal(await fleet.count(), 4)
    assert.match(await fleet.nth(3).textContent(), /№ 4 · 40′ Dry Container/)
    await fleet.nth(2).click()
    await page.getByRole('heading', { name: 'Parameters container No. 3' }).waitFor()
    await count.fill('1')
    assert.equal(await page.getByRole('combobox', { name: 'Edit container' }).inputValue(), 'all')
    await page.getByRole('button', { name: 'Apply and recalculate loading' }).click()
    const [save] = await saves(page)
    assert.equal(save.recalculate, true)
    assert.equal(save.equipment.count, 1)
    assert.deepEqual(save.containers.map((b) => b.preset), ['20dc'])
    await context.close()
  })

  it('an imperial project shows inches and stores 480 in as 1,219.2 cm', async () => {
    const { page, context } = await openTab('?units=imperial')
    const length = field(page, 'Length')
    assert.equal(await length.inputValue(), '473.62', 'the field reads with the figures\' two decimals')
    await length.fill('480')
    await page.getByRole('button', { name: 'Apply parameters' }).click()
    const [save] = await saves(page)
    assert.equal(save.equipment.length, 1219.2)
    // The form comes back from the saved project with the same figure in inches.
    assert.equal(await field(page, 'Length').inputValue(), '480')
    await context.close()
  })

  it('finds a preset by code and offers its refused source address as text with a copy action', async () => {
    const { page, context } = await openTab()
    await page.getByRole('searchbox', { name: 'Search transport' }).fill('45HC')
    await page.getByText('Presets found: 1').waitFor()
    await page.getByRole('button', { name: /45′ High Cube/ }).click()
    const reference = page.getByRole('group', { name: 'Selected transport' })
    await reference.getByText('Specification example').waitFor()
    await reference.getByRole('button', { name: 'Copy address' }).click()
    await reference.getByText('Address copied. Open it in your browser.').waitFor()
    assert.deepEqual(await page.evaluate(() => window.__copied), ['https://www.maersk.com/'])
    assert.deepEqual(await page.evaluate(() => window.__opened), [])
    await context.close()
  })

  it('the simple presentation applies a quick preset to every body and calculates', async () => {
    const { page, context } = await openTab('?experience=simple')
    // An axle model needs detail: the details are open from the start.
    assert.equal(await page.getByRole('button', { name: 'All transport types and parameters' }).getAttribute('aria-expanded'), 'true')
    if (SHOTS) await page.screenshot({ path: join(SHOTS, 'transport-simple.png'), fullPage: true })
    await page.getByRole('group', { name: 'Quick choice' }).getByRole('button', { name: /40′ High Cube/ }).click()
    await page.getByRole('button', { name: 'Apply and calculate' }).click()
    const [save] = await saves(page)
    assert.equal(save.recalculate, true)
    assert.equal(save.equipment.preset, '40hc')
    assert.equal('axles' in save.equipment, false)
    await context.close()
  })

  it('a preset for container 2 alone makes the fleet mixed, and the simple presentation shows the fleet instead of quick presets', async () => {
    const { page, context } = await openTab('?experience=simple')
    await field(page, 'Quantity').fill('2')
    await page.getByRole('combobox', { name: 'Edit container' }).selectOption('1')
    await page.getByRole('region', { name: 'Transport catalog' }).getByRole('button', { name: /40′ High Cube/ }).first().click()
    await page.getByRole('group', { name: 'Fleet' }).waitFor()
    assert.equal(await page.getByRole('group', { name: 'Quick choice' }).count(), 0)
    assert.match(await page.getByRole('group', { name: 'Fleet' }).getByRole('button').nth(1).textContent(), /№ 2 · 40′ High Cube/)
    if (SHOTS) await page.screenshot({ path: join(SHOTS, 'transport-mixed.png'), fullPage: true })
    await context.close()
  })

  it('an invalid field inside the collapsed details opens them and is focused', async () => {
    const { page, context } = await openTab('?experience=simple&fleet=plain')
    const toggle = page.getByRole('button', { name: 'All transport types and parameters' })
    assert.equal(await toggle.getAttribute('aria-expanded'), 'false')
    await toggle.click()
    await field(page, 'Length').fill('')
    await toggle.click()
    await page.getByRole('button', { name: 'Apply and calculate' }).click()
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-quantity') === 'length')
    assert.equal(await toggle.getAttribute('aria-expanded'), 'true')
    assert.equal(await field(page, 'Length').isVisible(), true)
    assert.deepEqual(await saves(page), [])
    await context.close()
  })
})
