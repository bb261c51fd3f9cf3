// The cloud copies and plan links on the real page, over a scripted host whose cloud_request answers each
// route as the service would: a save refused with 409 blocks saving, a link is made, extended and revoked,
// and a link is published from a project file chosen on this device.
import assert from 'node:assert/strict'
import { fileURLToPath } from 'node:url'
import { cloudSession, healthyHost } from './host_tables.js'
import { boxesJob, envelopeOf, snapshotOf } from './workspace_files.mjs'
import { noticesFrom } from './notices.mjs'

const USER = '3f0c6a2e-9b1d-4c7e-8a5f-1d2e3f4a5b6c'
const ORG = '7a1b2c3d-4e5f-4a6b-9c8d-0e1f2a3b4c5d'
const LINK = '9b8a7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d'
const TOKEN = 'k'.repeat(43)
const signedIn = { ...cloudSession, state: 'signedIn', userId: USER, remembered: true, storage: 'vault' }
const commits = Array.from({ length: 80 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))
const answer = (status, body) => ({ reply: { ok: true, value: { status, body, epoch: 1, session: signedIn } } })
const link = (over = {}) => ({ id: LINK, title: 'Demo', createdAt: '2026-03-01T10:00:00Z', expiresAt: '2099-01-01T00:00:00Z', viewCount: 2, passwordProtected: false, ...over })

function cloudHost(routes) {
  return healthyHost({
    cloud_session: { reply: signedIn },
    recovery_commit: commits,
    cloud_request: {
      byRoute: {
        'GET /config': answer(200, { enabled: true }),
        'GET /session': answer(200, { user: { id: USER, email: 'planner@example.com' }, organizations: [{ id: ORG, name: 'Acme Freight', role: 'owner' }] }),
        'GET /personal-space': answer(200, { space: null }),
        ...routes,
      },
    },
  })
}

// A sync binding of this account stored before the start, for another workspace.
async function storedBinding({ context }) {
  await context.addInitScript(
    ([user, org]) => localStorage.setItem('vessora.cloud-sync.v1', JSON.stringify({ userId: user, organization: org, workspaceId: 'elsewhere', version: 1, digest: 'a'.repeat(64) })),
    [USER, ORG],
  )
}

async function demo(page) {
  await page.setViewportSize({ width: 1280, height: 820 })
  await page.getByRole('heading', { name: 'Where shall we start loading?' }).waitFor()
  await page.getByRole('button', { name: /Load demo data/ }).click()
  await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })
}

// The system clipboard is outside the page: what the page copies is recorded instead.
async function recordedClipboard({ context }) {
  await context.addInitScript(() => {
    window.__copied = []
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: async (text) => void window.__copied.push(text) } })
  })
}

const PROJECT_FILE = fileURLToPath(new URL('./share_project.json', import.meta.url))

async function openLinks(page) {
  await page.getByRole('button', { name: 'Full mode' }).click()
  await page.getByRole('button', { name: 'Export', exact: true }).click()
  await page.getByRole('menuitem', { name: /Share by link/ }).or(page.getByRole('button', { name: /Share by link/ })).first().click()
  const dialog = page.getByRole('dialog', { name: 'Plan links' })
  await dialog.waitFor()
  return dialog
}

// The top bar's parts as boxes: the trail and every control on its right.
const topBarBoxes = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('.topbar__trail, .topbar__right > *')].map((node) => {
      const { left, right, top, bottom } = node.getBoundingClientRect()
      return { name: node.getAttribute('data-testid') ?? node.className, left, right, top, bottom }
    }),
  )
const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top

const cloudCalls = async (host, method, path) => (await host.calls('cloud_request')).filter((c) => c.args.input.method === method && c.args.input.path === path)

// The cloud's copy: another workspace, whose one project is not the demo's.
const cloudJob = boxesJob({ id: '2c9d7e1f-4a3b-4c5d-8e6f-7a8b9c0d1e2f', name: 'Harbour job from the cloud', rows: 2 })
const cloudDocument = envelopeOf(snapshotOf([cloudJob]))

export default [
  {
    name: 'opening the cloud copy over an unsaved rename asks first: kept, the rename stays; given up, the copy opens',
    timeout: 90_000,
    host: cloudHost({ 'GET /workspace': answer(200, { version: 4, document: cloudDocument }) }),
    query: '?lang=en',
    run: async ({ page, host }) => {
      await demo(page)
      await page.getByRole('button', { name: 'Project Settings' }).click()
      await page.getByLabel('Project name').fill('Renamed, not saved')
      await page.getByRole('dialog').getByRole('button', { name: 'Save' }).click()
      await page.getByRole('dialog').waitFor({ state: 'detached' })
      await page.getByTestId('cloud-account-button').click()
      const panel = page.getByTestId('cloud-copies')
      await panel.getByText('Cloud version: 4').waitFor({ timeout: 30_000 })
      const reads = (await cloudCalls(host, 'GET', '/workspace')).length
      const question = page.getByRole('alertdialog', { name: 'Open the cloud copy?' })

      await panel.getByRole('button', { name: 'Load cloud copy' }).click()
      await panel.getByRole('button', { name: 'Replace local workspace' }).click()
      await question.waitFor()
      await page.screenshot({ path: '/tmp/stowra-cloud-load-question.png' })
      await question.getByRole('button', { name: 'Cancel' }).click()
      await question.waitFor({ state: 'detached' })
      // Kept: nothing was downloaded, and the rename is still the project's name.
      assert.equal((await cloudCalls(host, 'GET', '/workspace')).length, reads)
      await page.getByRole('dialog', { name: 'Cloud' }).getByRole('button', { name: 'Close' }).click()
      await page.getByRole('heading', { level: 1, name: 'Renamed, not saved' }).waitFor()

      await page.getByTestId('cloud-account-button').click()
      await panel.getByRole('button', { name: 'Load cloud copy' }).click()
      await panel.getByRole('button', { name: 'Replace local workspace' }).click()
      const notices = await noticesFrom(page)
      await question.getByRole('button', { name: 'Do not save and open' }).click()
      await notices.shown('Cloud copy opened. Your personal key stayed on this device.', { timeout: 30_000 })
      await page.getByRole('heading', { level: 1, name: 'Harbour job from the cloud' }).waitFor()
      assert.equal(await page.getByText('Renamed, not saved').count(), 0)
    },
  },
  {
    name: 'a save the cloud refuses with 409 shows the conflict and keeps saving blocked',
    timeout: 90_000,
    host: cloudHost({
      'GET /workspace': answer(200, { version: 4, document: null }),
      'PUT /workspace': answer(409, { code: 'conflict' }),
      'GET /workspace/status': answer(200, { version: 4 }),
    }),
    query: '?lang=en',
    before: storedBinding,
    run: async ({ page, host }) => {
      await demo(page)
      await page.keyboard.press('F1')
      await page.getByRole('button', { name: 'Cloud', exact: true }).click()
      const panel = page.getByTestId('cloud-copies')
      await panel.getByText('Cloud version: 4').waitFor({ timeout: 30_000 })
      const save = panel.getByRole('button', { name: 'Save to cloud' })
      await save.click()
      await panel.getByText('The cloud copy changed. Save a local JSON backup and load the cloud version before saving again.').waitFor()
      assert.equal(await save.isDisabled(), true)
      const [put] = await cloudCalls(host, 'PUT', '/workspace')
      assert.equal(put.args.input.organization, ORG)
      assert.equal(put.args.input.body.expectedVersion, 4)
      // The cloud document never carries the key or this device's view settings.
      assert.deepEqual(Object.keys(put.args.input.body.document.data.preferences), ['language'])
      assert.equal(put.args.input.body.document.data.personalAI.settings.apiKey, '')
      await page.screenshot({ path: '/tmp/stowra-cloud-copies.png' })
    },
  },
  {
    name: 'a save the cloud answers 200 without a saved version is a failure, not a saved copy',
    timeout: 90_000,
    host: cloudHost({
      'GET /workspace': answer(200, { version: 4, document: null }),
      'PUT /workspace': [answer(200, 'saved'), answer(200, { version: 'seven' })],
    }),
    query: '?lang=en',
    run: async ({ page }) => {
      await demo(page)
      await page.getByTestId('cloud-account-button').click()
      const panel = page.getByTestId('cloud-copies')
      await panel.getByText('Cloud version: 4').waitFor({ timeout: 30_000 })
      const save = panel.getByRole('button', { name: 'Save to cloud' })
      for (const _reply of ['a JSON string', 'a version in words']) {
        await save.click()
        await panel.getByText('The cloud operation failed. Local data is preserved; there is no automatic retry.').waitFor()
        assert.equal(await panel.getByText(/Cloud copy saved/).count(), 0)
        assert.equal(await panel.getByTestId('cloud-version').textContent(), 'Cloud version: 4')
        // Nothing was recorded as equal to the cloud: sync cannot be switched on from this save.
        assert.equal(await panel.getByLabel('Automatic project sync').isDisabled(), true)
      }
    },
  },
  {
    name: 'with sync on, the top bar keeps its parts apart and inside the window in English, German and Russian',
    timeout: 90_000,
    host: cloudHost({
      'GET /workspace': answer(200, { version: 4, document: null }),
      'PUT /workspace': answer(200, { version: 5 }),
      'GET /workspace/status': answer(200, { version: 5 }),
    }),
    query: '?lang=en',
    run: async ({ page }) => {
      await demo(page)
      await page.getByTestId('cloud-account-button').click()
      const dialog = page.getByRole('dialog', { name: 'Cloud' })
      const panel = page.getByTestId('cloud-copies')
      await panel.getByText('Cloud version: 4').waitFor({ timeout: 30_000 })
      // Signed in with sync off: the top bar says nothing about sync.
      assert.equal(await page.getByTestId('cloud-sync-indicator').count(), 0)
      await panel.getByRole('button', { name: 'Save to cloud' }).click()
      await panel.getByText('Cloud copy saved: version 5.').waitFor()
      await panel.getByLabel('Automatic project sync').check()
      await dialog.getByRole('button', { name: 'Close' }).click()
      const indicator = page.locator('[data-testid="cloud-sync-indicator"][data-status="synced"]')
      await indicator.waitFor({ timeout: 30_000 })
      assert.equal(await indicator.getAttribute('title'), 'Projects are synced')
      assert.equal(await page.getByTestId('cloud-account-button').textContent(), 'planner@example.com')
      for (const language of ['en', 'de', 'ru']) {
        if (language !== 'en') await page.locator('.language__select').selectOption(language)
        await page.waitForFunction((code) => document.documentElement.lang === code, language)
        const boxes = await topBarBoxes(page)
        assert.ok(boxes.length >= 7, `the top bar lost parts in ${language}: ${boxes.map((b) => b.name)}`)
        for (const [i, a] of boxes.entries()) {
          assert.ok(a.left >= 0 && a.right <= 1280, `${a.name} leaves the window in ${language}`)
          for (const b of boxes.slice(i + 1)) assert.ok(apart(a, b), `${a.name} overlaps ${b.name} in ${language}`)
        }
        await page.locator('.topbar').screenshot({ path: `/tmp/stowra-topbar-sync-${language}.png` })
      }
      // The indicator is where the user goes when sync needs them: it opens the cloud panel.
      await page.locator('.language__select').selectOption('en')
      await page.waitForFunction(() => document.documentElement.lang === 'en')
      await indicator.click()
      await dialog.waitFor()
    },
  },
  {
    name: 'a plan link is created with one prepared request, extended and revoked',
    timeout: 90_000,
    host: cloudHost({
      'GET /share': [answer(200, { shares: [] }), answer(200, { shares: [link()] }), answer(200, { shares: [link()] }), answer(200, { shares: [link({ revokedAt: '2026-03-02T10:00:00Z' })] })],
      'POST /share': answer(201, { url: `https://stowra.app/view/#${TOKEN}` }),
      [`PATCH /share/${LINK}`]: answer(200, {}),
      [`DELETE /share/${LINK}`]: answer(200, {}),
    }),
    query: '?lang=en',
    before: async (args) => {
      await storedBinding(args)
      await recordedClipboard(args)
    },
    run: async ({ page, host }) => {
      await demo(page)
      const dialog = await openLinks(page)
      await dialog.getByTestId('share-create').click()
      await dialog.getByText('Link created. Copy it before closing this window.').waitFor({ timeout: 30_000 })
      assert.equal(await dialog.getByTestId('share-url').inputValue(), `https://stowra.app/view/#${TOKEN}`)
      await dialog.getByRole('button', { name: 'Copy link' }).click()
      await dialog.getByText('Link copied.').waitFor()
      assert.deepEqual(await page.evaluate(() => window.__copied), [`https://stowra.app/view/#${TOKEN}`])
      await page.screenshot({ path: '/tmp/stowra-share-links.png' })

      // A validity of 0 turns Create and Extend off and says why beside the field; the link made stays.
      const validity = dialog.getByRole('textbox', { name: 'Validity, days' })
      await validity.fill('0')
      await dialog.getByText('Enter a whole number of days from 1 to 365: without a validity, links cannot be created or extended.').waitFor()
      assert.equal(await dialog.getByTestId('share-create').isDisabled(), true)
      assert.equal(await dialog.getByRole('button', { name: 'Extend' }).isDisabled(), true)
      assert.equal(await dialog.getByTestId('share-url').inputValue(), `https://stowra.app/view/#${TOKEN}`)
      await page.screenshot({ path: '/tmp/stowra-share-validity.png' })
      await validity.fill('30')
      const [post] = await cloudCalls(host, 'POST', '/share')
      assert.equal(post.args.input.body.expectedActorId, USER)
      assert.match(post.args.input.body.token, /^[A-Za-z0-9_-]{43}$/)
      assert.equal(post.args.input.body.expiryDays, 30)
      assert.equal(post.args.input.body.password, undefined)
      assert.equal(post.args.input.body.snapshot.format, 'stowra-shared-plan')

      await dialog.getByRole('button', { name: 'Extend' }).click()
      await dialog.getByText('The link expiry was extended.').waitFor()
      await dialog.getByRole('button', { name: 'Revoke' }).click()
      await dialog.getByText('Revoke the link? All recipients will lose access to this snapshot.').waitFor()
      await dialog.getByTestId('share-revoke-confirm').click()
      await dialog.getByText('Link revoked.').waitFor()
      await dialog.getByText('Revoked', { exact: true }).waitFor()
      assert.deepEqual((await cloudCalls(host, 'DELETE', `/share/${LINK}`)).map((c) => c.args.input.body), [{ expectedActorId: USER }])
    },
  },
  {
    name: 'a plan link is published from a project file chosen on this device, not from the open project',
    timeout: 90_000,
    host: cloudHost({
      'GET /share': answer(200, { shares: [] }),
      'POST /share': answer(201, { url: `https://stowra.app/view/#${TOKEN}` }),
    }),
    query: '?lang=en',
    before: storedBinding,
    run: async ({ page, host }) => {
      await demo(page)
      const dialog = await openLinks(page)
      await dialog.getByRole('radio', { name: 'Project from a local file' }).check()
      const create = dialog.getByTestId('share-create')
      // Nothing is published from a file until one is read.
      assert.equal(await create.isDisabled(), true)
      await dialog.getByTestId('share-file').setInputFiles({ name: 'broken.json', mimeType: 'application/json', buffer: Buffer.from('{"project": ') })
      await dialog.getByText('Invalid project JSON.').waitFor()
      await dialog.getByTestId('share-file').setInputFiles(PROJECT_FILE)
      assert.equal(await dialog.getByTestId('share-file-project').textContent(), 'Harbour job')
      await create.click()
      await dialog.getByText('Link created. Copy it before closing this window.').waitFor({ timeout: 30_000 })
      const [post] = await cloudCalls(host, 'POST', '/share')
      assert.equal(post.args.input.body.snapshot.project.name, 'Harbour job')
      assert.equal(post.args.input.body.snapshot.project.reference, 'HB-7')
      assert.equal(post.args.input.body.snapshot.plan.placements.length, 2)
    },
  },
]
