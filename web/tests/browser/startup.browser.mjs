// The page's start on a scripted host: the planner's root, the fatal screen
// at each failing step, the close answer from the fatal screen, the language
// fallback and the render-error boundary.
import assert from 'node:assert/strict'
import { bridgeVersion, healthyHost, platformCapabilities } from './host_tables.js'
import { untilHost } from './host_waits.mjs'

const FATAL = 'Failed to open workspace'

async function expectFatalScreen(page) {
  const heading = page.locator('.fatal h1')
  await heading.waitFor()
  assert.equal(await heading.textContent(), FATAL)
  assert.equal(await page.getByTestId('app-root').count(), 0, 'the planner must never show')
  assert.equal(await page.locator('.fatal button').count(), 0, 'a start failure offers no reload')
}

const commands = async (host) => (await host.calls()).map((c) => c.command)

const failingSteps = [
  { name: 'a host of contract 2.0.0', host: healthyHost({ bridge_version: { reply: { ...bridgeVersion, contract: '2.0.0' } } }) },
  { name: 'a refused bridge_version', host: healthyHost({ bridge_version: { refuse: 'not permitted' } }) },
  { name: 'a refused event subscription', host: healthyHost({ 'plugin:event|listen': { refuse: 'not permitted' } }) },
  { name: 'a refused platform_capabilities', host: healthyHost({ platform_capabilities: { refuse: 'state not managed' } }) },
  { name: 'a host that is not a desktop', host: healthyHost({ platform_capabilities: { reply: { ...platformCapabilities, kind: 'web' } } }) },
  { name: 'a failing cloud_session', host: healthyHost({ cloud_session: { refuse: 'Internal' } }) },
  { name: 'a failing credential_status', host: healthyHost({ credential_status: { refuse: 'Internal' } }) },
]

export default [
  {
    name: 'boots to the planner root after the host handshake',
    host: healthyHost(),
    run: async ({ page, host }) => {
      await page.getByTestId('app-root').waitFor()
      const handshake = [
        'bridge_version',
        'plugin:event|listen',
        'platform_capabilities',
        'cloud_session',
        // The cloud session's subscription to the host's session changes.
        'plugin:event|listen',
        'credential_status',
        // The credential port's subscription to key status changes.
        'plugin:event|listen',
        'recovery_read',
      ]
      assert.deepEqual((await commands(host)).slice(0, handshake.length), handshake)
      // Once rendered, the page listens for close requests and menu commands, labels the menu and says
      // which of its items are enabled; the account check asks the cloud once, since only a request
      // brings a sign-in remembered on this computer back.
      const settled = (list) => ['host_menu_labels', 'host_menu_state', 'cloud_request'].every((name) => list.includes(name))
      await untilHost(page, async () => settled(await commands(host)), 'the page never sent its menu labels, its menu state and its account check')
      const after = (await commands(host)).slice(handshake.length).filter((name) => name !== 'recovery_commit')
      assert.deepEqual([...new Set(after)].sort(), ['cloud_request', 'host_menu_labels', 'host_menu_state', 'plugin:event|listen'])
      assert.equal(after.filter((name) => name === 'plugin:event|listen').length, 2)
      assert.equal(await page.locator('.fatal').count(), 0)
    },
  },
  ...failingSteps.map((step) => ({
    name: `shows the fatal screen on ${step.name}`,
    host: step.host,
    run: async ({ page }) => expectFatalScreen(page),
  })),
  {
    name: 'shows the fatal screen when there is no host runtime at all',
    before: async ({ context }) => context.addInitScript(() => delete window.__STOWRA_HOST__),
    run: async ({ page }) => expectFatalScreen(page),
  },
  {
    name: 'answers a close request with "discard" from the fatal screen',
    host: healthyHost({ credential_status: { refuse: 'Internal' } }),
    run: async ({ page, host }) => {
      await expectFatalScreen(page)
      await page.waitForFunction(() => window.__STOWRA_HOST__.listenerCount('desktop:close-requested') === 1)
      const requestId = '0123456789abcdef0123456789abcdef'
      assert.equal(await host.emit('desktop:close-requested', { requestId, reason: 'window' }), 1)
      await page.waitForFunction(() => window.__STOWRA_HOST__.calls.some((c) => c.command === 'host_respond_close'))
      const answer = (await host.calls('host_respond_close'))[0]
      assert.deepEqual(answer.args, { input: { requestId, decision: 'discard' } })
    },
  },
  {
    name: 'starts in English when the stored language cannot be loaded, and stores English as the choice',
    host: healthyHost(),
    allow: [/^request failed: GET \S+\/assets\/de-[^/]*\.js /],
    before: async ({ context }) => {
      await context.addInitScript(() => localStorage.setItem('vessora.language.v1', 'de'))
      await context.route(/\/assets\/de-[^/]*\.js$/, (route) => route.abort())
    },
    run: async ({ page }) => {
      await page.getByTestId('app-root').waitFor()
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'en')
      assert.equal(await page.evaluate(() => localStorage.getItem('vessora.language.v1')), 'en')
    },
  },
  {
    name: 'loads the stored language and keeps it',
    host: healthyHost(),
    before: async ({ context }) => context.addInitScript(() => localStorage.setItem('vessora.language.v1', 'de')),
    run: async ({ page }) => {
      await page.getByTestId('app-root').waitFor()
      await page.waitForFunction(() => document.documentElement.lang === 'de')
      assert.equal(await page.evaluate(() => localStorage.getItem('vessora.language.v1')), 'de')
    },
  },
  {
    name: 'starts in English with an unsupported language in the address and no stored choice',
    host: healthyHost(),
    query: '?lang=pt-BR',
    run: async ({ page }) => {
      await page.getByTestId('app-root').waitFor()
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'en')
      assert.equal(await page.evaluate(() => localStorage.getItem('vessora.language.v1')), 'en')
    },
  },
  {
    name: 'replaces a planner that throws while rendering with the fatal screen and its Reload, which boots again',
    host: healthyHost(),
    // React reports the render error it caught, in development and production builds alike.
    allow: [/^console error: Error: planner failed to render\n/],
    // Every host reply is checked before the planner sees it, so the failure is
    // made in the page: creating the planner root's element throws while React renders it.
    before: async ({ context }) => {
      await context.addInitScript(() => {
        const create = Document.prototype.createElement
        Document.prototype.createElement = function (tag, options) {
          if (String(tag).toLowerCase() === 'main') throw new Error('planner failed to render')
          return create.call(this, tag, options)
        }
      })
    },
    run: async ({ page, host }) => {
      const reload = page.locator('.fatal button')
      await reload.waitFor()
      assert.equal(await page.locator('.fatal h1').textContent(), FATAL)
      assert.equal(await reload.textContent(), 'Reload')
      await page.waitForFunction(() => window.__STOWRA_HOST__.listenerCount('desktop:close-requested') === 1)
      await Promise.all([page.waitForEvent('load'), reload.click()])
      await reload.waitFor()
      assert.equal((await commands(host)).filter((c) => c === 'bridge_version').length, 1, 'a fresh page boots from the start')
    },
  },
]
