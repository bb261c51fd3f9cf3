// The frame, the projects page and the dialog frame in Debian's Chromium, against a Vite-built
// fixture page served from loopback. Run: node --test tests/browser/shellui.test.mjs (in web/).
import assert from 'node:assert/strict'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { before, describe, it } from 'node:test'
import { fixtureSuite } from './fixture_suite.mjs'

// Where the screenshot goes for a person to look at; outside the repository.
const SHOTS = join(tmpdir(), 'stowra-shellui-shots')

const fixture = fixtureSuite('shellui')
let page
const outside = []

before(async () => {
  ;({ page } = await fixture.open('', {
    context: { viewport: { width: 1280, height: 800 } },
    // Every request must stay on the fixture's own origin: fonts are bundled, never fetched.
    prepare: (context) =>
      context.on('request', (request) => {
        if (!request.url().startsWith(fixture.origin)) outside.push(request.url())
      }),
  }))
})

describe('application frame', () => {
  it('renders the sidebar and top bar in the bundled font, and saves a screenshot', async () => {
    await page.getByRole('navigation', { name: 'Main navigation' }).waitFor()
    await page.getByRole('button', { name: 'My Projects' }).waitFor()
    const font = await page.evaluate(async () => {
      await document.fonts.ready
      return [...document.fonts].some((f) => f.family.replaceAll('"', '') === 'Manrope' && f.status === 'loaded')
    })
    assert.equal(font, true)
    await page.screenshot({ path: join(SHOTS, 'frame-1280x800.png') })
    assert.deepEqual(outside, [], 'requests outside the fixture origin')
  })

  it('shows "Project copy created" only when the copy was added', async () => {
    await page.evaluate(() => (window.__addAnswer = false))
    await page.getByRole('button', { name: /^Duplicate project Контейнер 40HC/ }).click()
    await page.waitForTimeout(100)
    assert.equal(await page.getByTestId('notice').textContent(), '')
    await page.evaluate(() => (window.__addAnswer = true))
    await page.getByRole('button', { name: /^Duplicate project Контейнер 40HC/ }).click()
    await page.getByTestId('notice').getByText('Project copy created').waitFor()
  })
})

describe('dialog frame', () => {
  it('traps focus, closes on Escape and gives focus back to the opener', async () => {
    const opener = page.getByRole('button', { name: 'Project settings' })
    await opener.focus()
    await opener.press('Enter')
    const dialog = page.getByRole('dialog', { name: 'Project data' })
    await dialog.waitFor()
    assert.equal(await page.evaluate(() => document.activeElement?.closest('dialog') !== null), true)
    for (let i = 0; i < 30; i++) {
      await page.keyboard.press('Tab')
      const inside = await page.evaluate(() => document.activeElement?.closest('dialog') !== null || document.activeElement === document.body)
      assert.equal(inside, true, `focus left the dialog after ${i + 1} tabs`)
    }
    await page.screenshot({ path: join(SHOTS, 'settings-dialog.png') })
    await page.keyboard.press('Escape')
    await dialog.waitFor({ state: 'detached' })
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Project settings')
  })

  it('closes on a backdrop click, and saving without changes stores nothing yet reports the update', async () => {
    await page.getByRole('button', { name: 'Project settings' }).click()
    const dialog = page.getByRole('dialog', { name: 'Project data' })
    await dialog.waitFor()
    await page.mouse.click(5, 790)
    await dialog.waitFor({ state: 'detached' })
    await page.getByRole('button', { name: 'Project settings' }).click()
    await dialog.getByRole('button', { name: 'Save' }).click()
    await dialog.waitFor({ state: 'detached' })
    assert.deepEqual(await page.evaluate(() => window.__saves), [])
    await page.getByTestId('notice').getByText('Project data updated').waitFor()
    assert.deepEqual(outside, [], 'requests outside the fixture origin')
  })
})
