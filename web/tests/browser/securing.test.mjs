// The securing and unit codes panels and the scanning dialog in Debian's Chromium, against a Vite-built
// fixture page (their connectors over a seeded store) served from loopback under the application's content
// security policy: a dialog turned stale
// by a recalculation refuses to save, an operator minimum of 0 is refused on save, a code bound twice is
// warned, a bound code typed into the scanner selects its unit, and so does a planner link shown to the fake camera. Run: node --test tests/browser/securing.test.mjs
// (in web/); add --screenshots to keep pictures in /tmp.
import assert from 'node:assert/strict'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { writeQrVideo } from './fakeCamera.mjs'
import { fixtureSuite } from './fixture_suite.mjs'
import { launchChromium } from './loopback.mjs'

const SHOTS = process.argv.includes('--screenshots') ? '/tmp' : undefined
const SSCC = '106141411234567897'

const fixture = fixtureSuite('securing')
const open = (browser) => fixture.open('', { context: { viewport: { width: 1100, height: 1400 } }, browser })

const saves = (page) => page.evaluate(() => window.__saves.map((s) => ({ key: s.key, accepted: s.accepted })))

async function assignCode(page, code) {
  await page.getByRole('button', { name: 'Assign an external code' }).click()
  const dialog = page.getByRole('dialog', { name: 'Assign an external code' })
  await dialog.getByRole('textbox', { name: 'External code' }).fill(code)
  return dialog
}

describe('securing case editor in Chromium', () => {
  it('keeps every key of a Strap STF typed at 20 ms a key as the dialog opens right after a slow commit, and opens no case while a save runs', async () => {
    // Each commit takes a second: long enough for a starved machine to see the save on its way, and the case closed meanwhile.
    const { page, context } = await fixture.open('?commitMs=1000', { context: { viewport: { width: 1280, height: 820 } } })
    for (const [name, stf] of [
      ['First', '200'],
      ['Second', '350'],
    ]) {
      await page.getByRole('button', { name: 'Add securing case' }).click()
      const dialog = page.getByRole('dialog', { name: 'Securing case data' })
      await dialog.getByRole('textbox', { name: 'Case name' }).fill(name)
      await dialog.getByRole('spinbutton', { name: /^Strap STF/ }).click()
      await page.keyboard.type(stf, { delay: 20 })
      await dialog.getByRole('button', { name: 'Save' }).click()
      await dialog.waitFor({ state: 'detached' })
    }
    // While another save is on its way a case does not open: it would turn stale under the user's keys.
    await page.evaluate(() => void window.__recalculate())
    await page.getByRole('button', { name: 'Edit Second', disabled: true }).waitFor()
    await page.getByRole('button', { name: 'Edit Second' }).click()
    assert.equal(await page.getByRole('dialog', { name: 'Securing case data' }).getByRole('spinbutton', { name: /^Strap STF/ }).inputValue(), '350')
    assert.equal(await page.getByText('The plan has changed. Open the case again.').count(), 0)
    await context.close()
  })

  it('turns stale when the plan is recalculated: inputs off, save refused', async () => {
    const { page, context } = await open()
    await page.getByRole('button', { name: 'Add securing case' }).click()
    const dialog = page.getByRole('dialog', { name: 'Securing case data' })
    await dialog.getByRole('heading', { name: 'New securing case' }).waitFor()
    await dialog.getByRole('textbox', { name: 'Case name' }).fill('Front crate')
    assert.equal(await dialog.getByRole('button', { name: 'Save' }).isDisabled(), false)
    await page.evaluate(() => window.__recalculate())
    await dialog.getByText('The plan has changed. Open the case again.').waitFor()
    assert.equal(await dialog.getByRole('textbox', { name: 'Case name' }).isDisabled(), true)
    assert.equal(await dialog.getByRole('spinbutton', { name: 'Friction coefficient μ' }).isDisabled(), true)
    assert.equal(await dialog.getByRole('checkbox', { name: 'Road leg of the journey' }).isDisabled(), true)
    assert.equal(await dialog.getByRole('button', { name: 'Save' }).isDisabled(), true)
    assert.equal(await dialog.getByRole('button', { name: 'Check measurements against the current plan' }).isDisabled(), true)
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/securing-stale.png`, fullPage: true })
    await dialog.getByRole('textbox', { name: 'Case name' }).press('Enter')
    assert.deepEqual(await saves(page), [])
    await context.close()
  })

  it('refuses an operator minimum of 0 on save, saves a checked case and lists it', async () => {
    const { page, context } = await open()
    await page.getByRole('button', { name: 'Add securing case' }).click()
    const dialog = page.getByRole('dialog', { name: 'Securing case data' })
    await dialog.getByRole('textbox', { name: 'Case name' }).fill('Front crate')
    const minimum = dialog.getByRole('spinbutton', { name: "Operator's minimum strap count" })
    await minimum.fill('0')
    await dialog.getByRole('button', { name: 'Save' }).click()
    assert.equal(await dialog.getByRole('alert').innerText(), 'Check the case fields: leave unknown values blank.')
    assert.deepEqual(await saves(page), [])
    await minimum.fill('2')
    await dialog.getByRole('combobox', { name: 'Securing reference profile' }).selectOption('iru-2014-road-top-over')
    await dialog.getByText('Reference profile coefficients: vertical 1; g = 9.81 m/s².').waitFor()
    await dialog.getByRole('button', { name: 'Check measurements against the current plan' }).click()
    await dialog.getByText('The case has been checked against the selected layout; save the changes.').waitFor()
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/securing-editor.png`, fullPage: true })
    await dialog.getByRole('button', { name: 'Save' }).click()
    await dialog.waitFor({ state: 'detached' })
    assert.deepEqual(await saves(page), [{ key: 'securing', accepted: true }])
    const panel = page.locator('details', { hasText: 'Securing reference calculation' })
    await panel.getByRole('button', { name: 'Edit Front crate' }).waitFor()
    await panel.getByText('Insufficient data to verify').waitFor()
    assert.match(await panel.innerText(), /Crate · #1 · Vehicle 1/)
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/securing-panel.png`, fullPage: true })
    await context.close()
  })
})

describe('unit codes and scanning in Chromium', () => {
  it('warns about an SSCC bound to two units, in the editor and on both bindings', async () => {
    const { page, context } = await open()
    let dialog = await assignCode(page, `(00)${SSCC}`)
    await dialog.getByText(`To be saved: SSCC — ${SSCC}`).waitFor()
    await dialog.getByRole('textbox', { name: 'External code' }).press('Enter')
    await dialog.getByText('Code validated. Confirm the assignment with the separate button.').waitFor()
    assert.deepEqual(await saves(page), [])
    await dialog.getByRole('button', { name: 'Assign code' }).click()
    await dialog.waitFor({ state: 'detached' })

    dialog = await assignCode(page, SSCC)
    await dialog.getByText('This code is already assigned to other units: crate:1. Scanning it will be ambiguous.').waitFor()
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/unit-code-duplicate.png`, fullPage: true })
    await dialog.getByRole('button', { name: 'Assign code' }).click()
    await dialog.waitFor({ state: 'detached' })
    const warnings = page.getByText('This code is assigned to multiple units. Scanning will not choose one automatically.')
    assert.equal(await warnings.count(), 2)
    assert.deepEqual(await saves(page), [
      { key: 'unitIdentifiers', accepted: true },
      { key: 'unitIdentifiers', accepted: true },
    ])
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/unit-codes-panel.png`, fullPage: true })
    await context.close()
  })

  it('refuses a code assignment once the plan was recalculated', async () => {
    const { page, context } = await open()
    const dialog = await assignCode(page, SSCC)
    await page.evaluate(() => window.__recalculate())
    await dialog.getByText('The plan changed. Open the code assignment again.').waitFor()
    assert.equal(await dialog.getByRole('button', { name: 'Assign code' }).isDisabled(), true)
    assert.equal(await dialog.getByRole('textbox', { name: 'External code' }).isDisabled(), true)
    assert.deepEqual(await saves(page), [])
    await context.close()
  })

  it('selects the unit whose code a scanner types with Enter, and says when a code is not assigned', async () => {
    const { page, context } = await open()
    await (await assignCode(page, SSCC)).getByRole('button', { name: 'Assign code' }).click()
    await page.getByRole('button', { name: 'Open scanner' }).click()
    const scanner = page.getByRole('dialog', { name: 'Scan a unit code' })
    const field = scanner.getByRole('textbox', { name: 'Code on the label' })
    assert.equal(await field.evaluate((input) => input === document.activeElement), true)
    assert.equal(await scanner.getByRole('button', { name: 'Find by code' }).isDisabled(), true)
    await field.fill('UNKNOWN-1')
    await field.press('Enter')
    await scanner.getByText('This code is not assigned to a unit in the displayed revision.', { exact: false }).waitFor()
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/scan-not-assigned.png`, fullPage: true })
    await field.fill(`(00)${SSCC}`)
    assert.equal(await scanner.getByRole('alert').count(), 0)
    await field.press('Enter')
    await scanner.waitFor({ state: 'detached' })
    assert.equal(await page.evaluate(() => window.__scannedUnit), 'crate:1')
    assert.match(await page.getByTestId('selected').innerText(), new RegExp(`crate:1 SSCC:\\s+${SSCC}`))
    await context.close()
  })
})

describe('camera scanning in Chromium', () => {
  it('reads a planner link from the camera and selects its unit', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'stowra-camera-'))
    const video = join(folder, 'qr.y4m')
    const camera = await launchChromium({
      extraArgs: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', `--use-file-for-fake-video-capture=${video}`],
    })
    try {
      const { page, context } = await open(camera)
      // The camera reads its file when it is turned on: the link names the layout version the page made.
      writeQrVideo(video, await page.evaluate(() => window.__unitLink('crate:2')))
      await page.getByRole('button', { name: 'Open scanner' }).click()
      const scanner = page.getByRole('dialog', { name: 'Scan a unit code' })
      await scanner.getByRole('button', { name: 'Turn on camera' }).click()
      await scanner.getByRole('button', { name: 'Close camera' }).waitFor()
      if (SHOTS) await page.screenshot({ path: `${SHOTS}/scan-camera.png`, fullPage: true })
      // The read ends the dialog, or the dialog says why it did not (a camera it could not start, a link it
      // refused): the case ends at the page's answer, and a refusal fails it with the page's words.
      const said = scanner.getByRole('alert')
      const answer = await Promise.race([scanner.waitFor({ state: 'detached' }).then(() => null), said.waitFor().then(() => said.innerText())])
      assert.equal(answer, null, 'the scanning dialog answered the camera with a message')
      assert.equal(await page.evaluate(() => window.__scannedUnit), 'crate:2')
      await context.close()
    } finally {
      await camera.close()
      rmSync(folder, { recursive: true, force: true })
    }
  })
})
