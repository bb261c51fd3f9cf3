// The company profile dialog in Debian's Chromium, against a Vite-built harness page served from
// loopback: real logo files picked through the file chooser, the save answers and the closing rules.
// Run: node --test tests/browser/company.test.mjs (in web/); or node tests/browser/company.test.mjs --screenshots
// to save a screenshot in /tmp.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'
import { framesDrawn } from './page_frames.mjs'

const SHOTS = process.argv.includes('--screenshots') ? '/tmp' : undefined

const fixture = fixtureSuite('company')

async function open(query = '') {
  const opened = await fixture.open(query, { context: { viewport: { width: 900, height: 900 } } })
  const dialog = opened.page.getByRole('dialog', { name: 'Company profile' })
  await dialog.waitFor()
  return { ...opened, dialog }
}

// Real image files, drawn and encoded by the browser itself.
async function image(page, type, width, height) {
  const base64 = await page.evaluate(
    ([type, width, height]) => {
      const canvas = document.createElement('canvas')
      canvas.width = width
      canvas.height = height
      const context = canvas.getContext('2d')
      context.fillStyle = '#1d5c8a'
      context.fillRect(0, 0, width, height)
      context.fillStyle = '#f2b705'
      context.fillRect(0, 0, width / 2, height / 2)
      return canvas.toDataURL(type).split(',')[1]
    },
    [type, width, height],
  )
  return Buffer.from(base64, 'base64')
}

async function pick(page, dialog, file) {
  const chooser = page.waitForEvent('filechooser')
  await dialog.getByRole('button', { name: 'Choose file…' }).click()
  await (await chooser).setFiles(file)
}

const previewSize = (dialog) => dialog.getByRole('img', { name: 'Logo preview' }).evaluate((img) => `${img.naturalWidth}×${img.naturalHeight}`)

describe('company profile dialog in Chromium', () => {
  it('shows a picked PNG in the preview and refuses an SVG with its message', async () => {
    const { page, context, dialog } = await open()
    assert.equal(await dialog.getByRole('textbox', { name: 'Company name' }).inputValue(), 'Nordlys Logistics AS')
    await dialog.getByText('The profile is saved in the workspace and used in PDF reports.').waitFor()
    await dialog.getByText('No logo selected').waitFor()
    await pick(page, dialog, { name: 'mark.png', mimeType: 'image/png', buffer: await image(page, 'image/png', 60, 24) })
    await page.waitForFunction(() => document.querySelector('img[alt="Logo preview"]')?.naturalWidth === 60)
    assert.equal(await previewSize(dialog), '60×24')
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/company-profile.png` })

    const svg = Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>')
    await pick(page, dialog, { name: 'MARK.SVG', mimeType: 'image/png', buffer: svg })
    await dialog.getByRole('alert').getByText('Choose a PNG, JPEG or WebP logo. SVG is not supported.').waitFor()
    assert.equal(await previewSize(dialog), '60×24')
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/company-profile-refused.png` })
    // Editing a field clears the error line.
    await dialog.getByRole('textbox', { name: 'VAT ID / tax number' }).fill('NO 999 999 999 MVA')
    assert.equal(await dialog.getByRole('alert').count(), 0)
    await context.close()
  })

  it('lets only the latest pick set the logo, and removing discards a pick still running', async () => {
    const { page, context, dialog } = await open()
    const jpeg = { name: 'photo.jpg', mimeType: 'image/jpeg', buffer: await image(page, 'image/jpeg', 400, 300) }
    const png = { name: 'mark.png', mimeType: 'image/png', buffer: await image(page, 'image/png', 60, 24) }
    const saveButton = dialog.getByRole('button', { name: /Save company profile|Processing logo…/ })

    await pick(page, dialog, jpeg)
    assert.equal(await saveButton.innerText(), 'Processing logo…')
    assert.equal(await saveButton.isDisabled(), true)
    await pick(page, dialog, png)
    await page.waitForFunction(() => document.querySelector('img[alt="Logo preview"]')?.naturalWidth === 60)
    // The JPEG's preparation ends after the PNG's and must change nothing. It ends in the task its decode
    // ended in; whatever it set would be drawn in the frames after.
    await page.evaluate(() => window.__releaseJpegs())
    await page.waitForFunction(() => window.__jpegDecodes === 1)
    await framesDrawn(page, 3)
    assert.equal(await previewSize(dialog), '60×24')
    assert.equal(await saveButton.innerText(), 'Save company profile')
    assert.equal(await saveButton.isEnabled(), true)

    await pick(page, dialog, jpeg)
    await dialog.getByRole('button', { name: 'Remove logo' }).click()
    await page.evaluate(() => window.__releaseJpegs())
    await page.waitForFunction(() => window.__jpegDecodes === 2)
    await framesDrawn(page, 3)
    assert.equal(await dialog.getByRole('img', { name: 'Logo preview' }).count(), 0)
    await dialog.getByText('No logo selected').waitFor()
    assert.equal(await saveButton.isEnabled(), true)
    await context.close()
  })

  it('saves the checked profile, shows the notice and closes', async () => {
    const { page, context, dialog } = await open()
    await dialog.getByRole('textbox', { name: 'Company name' }).fill('Nordlys Cargo AS')
    await dialog.getByRole('textbox', { name: 'Company contact' }).fill('ops@nordlys.example\n+47 22 00 00 00')
    await dialog.getByRole('textbox', { name: 'PDF footer text' }).fill('Prepared by Nordlys Cargo')
    await dialog.getByLabel('Brand color').fill('#aa3300')
    await pick(page, dialog, { name: 'mark.png', mimeType: 'image/png', buffer: await image(page, 'image/png', 60, 24) })
    await dialog.getByRole('img', { name: 'Logo preview' }).waitFor()
    await dialog.getByRole('button', { name: 'Save company profile' }).click()
    await page.getByRole('status').getByText('Company profile saved.').waitFor()
    assert.equal(await dialog.count(), 0)
    const saves = await page.evaluate(() => window.__profiles)
    assert.equal(saves.length, 1)
    const { logoDataUrl, ...texts } = saves[0]
    assert.deepEqual(texts, {
      companyName: 'Nordlys Cargo AS',
      address: 'Havnegata 4\n0150 Oslo',
      vatId: 'NO 912 345 678 MVA',
      contact: 'ops@nordlys.example\n+47 22 00 00 00',
      accentColor: '#aa3300',
      footer: 'Prepared by Nordlys Cargo',
    })
    assert.match(logoDataUrl, /^data:image\/png;base64,/)
    await context.close()
  })

  it('keeps the dialog open with the reason when the profile fails its check, the save is refused or fails', async () => {
    const { page, context, dialog } = await open()
    const name = dialog.getByRole('textbox', { name: 'Company name' })
    const save = dialog.getByRole('button', { name: 'Save company profile' })
    await name.fill('Nordlys\u0001AS')
    await save.click()
    await dialog.getByRole('alert').getByText('Invalid company profile or logo.').waitFor()
    assert.equal(await page.evaluate(() => window.__profiles.length), 0)

    await name.fill('Nordlys AS')
    for (const [answer, message] of [
      ['refuse', 'Could not save the company profile. No data was changed.'],
      ['throw', 'Disk full while writing the workspace'],
    ]) {
      await page.evaluate((answer) => (window.__answer = answer), answer)
      await save.click()
      await dialog.getByRole('alert').getByText(message).waitFor()
      assert.equal(await save.isEnabled(), true)
    }
    assert.equal(await page.evaluate(() => window.__profiles.length), 2)
    assert.equal(await page.getByRole('status').innerText(), '')
    await context.close()
  })

  it('starts empty from a stored profile that fails the check', async () => {
    const { context, dialog } = await open('?branding=invalid')
    assert.equal(await dialog.getByRole('textbox', { name: 'Company name' }).inputValue(), '')
    assert.equal(await dialog.getByLabel('Brand color').inputValue(), '#294333')
    await context.close()
  })

  it('closes on Escape, except while saving', async () => {
    const { page, context, dialog } = await open()
    await page.evaluate(() => (window.__answer = 'hold'))
    await dialog.getByRole('button', { name: 'Save company profile' }).click()
    const saving = dialog.getByRole('button', { name: 'Saving…' })
    await saving.waitFor()
    assert.equal(await saving.isDisabled(), true)
    assert.equal(await dialog.getByRole('button', { name: 'Cancel' }).isDisabled(), true)
    await page.keyboard.press('Escape')
    await dialog.getByRole('button', { name: 'Close' }).click()
    assert.equal(await dialog.isVisible(), true)
    await page.evaluate(() => window.__release())
    await page.getByRole('status').getByText('Company profile saved.').waitFor()
    assert.equal(await dialog.count(), 0)

    await page.getByRole('button', { name: 'Open company profile' }).click()
    await dialog.waitFor()
    await page.keyboard.press('Escape')
    await dialog.waitFor({ state: 'detached' })
    assert.equal(await page.evaluate(() => window.__profiles.length), 1)
    await context.close()
  })
})
