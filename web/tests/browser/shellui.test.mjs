// The frame, the projects page and the dialog frame in Debian's Chromium: the page's real frame over a
// seeded store, built by Vite and served from loopback. Run: node --test tests/browser/shellui.test.mjs (in web/).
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
})

describe('save state', () => {
  it('says the copy waits for its password while it does, whole at 1280 × 820, in English and French', async () => {
    const { page: waiting, context } = await fixture.open('?protected', { context: { viewport: { width: 1280, height: 820 } } })
    await waiting.getByLabel('Workspace password').waitFor()
    // The page holds a stand-in workspace until the copy is unlocked: the sidebar lists none of its projects.
    const sidebar = waiting.getByRole('complementary')
    await sidebar.getByRole('region', { name: 'RECENT PROJECTS' }).waitFor()
    assert.equal(await sidebar.getByRole('region', { name: 'RECENT PROJECTS' }).getByRole('listitem').count(), 0)
    for (const [language, text] of [['en', 'Copy waiting for password'], ['fr', 'Copie attend le mot de passe']]) {
      if (language !== 'en') await waiting.locator('.language__select').selectOption(language)
      const label = waiting.locator('.topbar .pill').filter({ hasText: text })
      await label.waitFor()
      const { cut, right } = await label.evaluate((node) => ({ cut: node.scrollWidth > node.clientWidth, right: node.getBoundingClientRect().right }))
      assert.equal(cut, false, `the save state is cut in ${language}`)
      assert.ok(right <= 1280, `the save state leaves the window in ${language}`)
      await waiting.locator('.topbar').screenshot({ path: join(SHOTS, `topbar-waiting-${language}.png`) })
    }
    await context.close()
  })

  it('shows the encrypted copy\'s label whole at 1280 × 820, in English and German', async () => {
    const { page: locked, context } = await fixture.open('?protected', { context: { viewport: { width: 1280, height: 820 } } })
    await locked.getByLabel('Workspace password').fill('harbour-7')
    await locked.getByRole('button', { name: 'Unlock' }).click()
    const pill = locked.locator('.topbar').getByRole('status').filter({ hasText: 'Encrypted automatic copy' })
    await pill.waitFor()
    // Unlocked, the sidebar lists the copy's own projects.
    await locked.getByRole('complementary').getByRole('button', { name: 'Склад → Рига' }).waitFor()
    for (const [language, text] of [['en', 'Encrypted automatic copy'], ['de', 'Verschlüsselte automatische Kopie']]) {
      if (language !== 'en') await locked.locator('.language__select').selectOption(language)
      const label = locked.locator('.topbar .pill').filter({ hasText: text })
      await label.waitFor()
      const { cut, right } = await label.evaluate((node) => ({ cut: node.scrollWidth > node.clientWidth, right: node.getBoundingClientRect().right }))
      assert.equal(cut, false, `the save state is cut in ${language}`)
      assert.ok(right <= 1280, `the save state leaves the window in ${language}`)
      await locked.locator('.topbar').screenshot({ path: join(SHOTS, `topbar-encrypted-${language}.png`) })
    }
    await context.close()
  })
})

describe('dialog frame', () => {
  it('traps focus, closes on Escape and gives focus back to the opener', async () => {
    await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: /Planner/ }).click()
    const opener = page.getByRole('button', { name: 'Project Settings', exact: true })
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
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Project Settings')
  })

  it('closes on a backdrop click, and saving without changes stores nothing yet reports the update', async () => {
    const opener = page.getByRole('button', { name: 'Project Settings', exact: true })
    await opener.click()
    const dialog = page.getByRole('dialog', { name: 'Project data' })
    await dialog.waitFor()
    await page.mouse.click(5, 790)
    await dialog.waitFor({ state: 'detached' })
    const sent = await page.evaluate(() => window.__commits())
    await opener.click()
    await dialog.getByRole('button', { name: 'Save' }).click()
    await dialog.waitFor({ state: 'detached' })
    await page.getByTestId('notice').getByText('Project data updated').waitFor()
    assert.equal(await page.evaluate(() => window.__commits()), sent)
    assert.deepEqual(outside, [], 'requests outside the fixture origin')
  })
})

describe('projects page', () => {
  // Last on the page: a commit the recovery store lost leaves the workspace waiting for the user.
  it('shows "Project copy created" only when the copy was added', async () => {
    // The copy opens in the planner; the project list is where the next copy is asked for.
    const projectsPage = () => page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: /My Projects/ }).click()
    const duplicate = page.getByRole('button', { name: 'Duplicate project Контейнер 40HC — Гданьск', exact: true })
    const copies = page.getByRole('button', { name: /^Duplicate project .*— копия$/ })
    const copied = page.getByTestId('notice').getByText('Project copy created')
    await projectsPage()
    await duplicate.click()
    await copied.waitFor()
    await projectsPage()
    assert.equal(await copies.count(), 1)
    await copied.waitFor({ state: 'detached', timeout: 15_000 })

    const sent = await page.evaluate(() => window.__commits())
    await page.evaluate(() => window.__refuseNextCommit())
    await duplicate.click()
    await page.waitForFunction((before) => window.__commits() > before, sent)
    // The lost commit is answered as refused: the frame says the storage failed, never that a copy was made.
    await page.getByRole('alert').first().waitFor()
    assert.equal(await copied.count(), 0)
    assert.equal(await copies.count(), 1)
  })
})
