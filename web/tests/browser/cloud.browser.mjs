// The cloud account across two pages of one origin: a sign-in and a sign-out in one page reach
// the other through the cross-page session messages, which then re-checks its account.
import assert from 'node:assert/strict'
import { cloudSession, credentialStatus, healthyHost, vaultStatus } from './host_tables.js'

const USER = { id: '11111111-1111-4111-8111-111111111111', email: 'planner@example.com' }
const answer = (body, status = 200) => ({ reply: { ok: true, value: { status, body, epoch: 1, session: cloudSession } } })
const CONFIG = answer({ enabled: true })
const SIGNED_OUT = answer({ user: null, organizations: [] })
const SIGNED_IN = answer({ user: USER, organizations: [] })

const SPACE = answer({ space: null })
// The account's own calls; a signed-in panel also reads the cloud copies' personal space.
const cloudCalls = async (page) =>
  (await page.evaluate(() => window.__STOWRA_HOST__.calls))
    .filter((c) => c.command === 'cloud_request' && c.args.input.path !== '/personal-space')
    .map((c) => `${c.args.input.method} ${c.args.input.path}`)

async function openPanel(page) {
  await page.getByRole('button', { name: /Load demo data/ }).click()
  await page.getByTestId('cloud-account-button').click()
  return page.getByRole('dialog', { name: 'Cloud' })
}

export default [
  {
    name: 'a sign-in and a sign-out in one page re-check the account of the other',
    // The second page's answers: its own check, then the checks the first page's changes cause.
    // The start checks the account too: it is signed out until the other page signs in.
    host: healthyHost({ cloud_request: { byRoute: { 'GET /config': CONFIG, 'GET /session': [SIGNED_OUT, SIGNED_OUT, SIGNED_IN, SIGNED_OUT], 'GET /personal-space': SPACE } } }),
    query: '?lang=en',
    timeout: 90_000,
    run: async ({ page: other, context }) => {
      // The start's own check, before any panel is opened.
      await other.waitForFunction(() => window.__STOWRA_HOST__.calls.filter((c) => c.command === 'cloud_request' && c.args.input.path === '/session').length === 1)
      // The top bar's "Sign in" speaks the interface language.
      const button = other.getByTestId('cloud-account-button')
      for (const [language, label] of [['de', 'Anmelden'], ['ru', 'Войти'], ['zh-CN', '登录'], ['en', 'Sign in']]) {
        await other.locator('.language__select').selectOption(language)
        await other.waitForFunction((code) => document.documentElement.lang === code, language)
        assert.equal((await button.textContent())?.trim(), label, `the account button in ${language}`)
      }
      const otherPanel = await openPanel(other)
      await otherPanel.getByRole('button', { name: 'Sign in', exact: true }).waitFor()

      const page = await context.newPage()
      // This page's own host table: its check, the sign-in, the sign-out. Page scripts run after the
      // context's, so this host replaces the one the context installed.
      await page.addInitScript((config) => window.installScriptedHost(config), healthyHost({ cloud_request: { byRoute: { 'GET /config': CONFIG, 'GET /session': SIGNED_OUT, 'POST /session': SIGNED_IN, 'DELETE /session': SIGNED_OUT, 'GET /personal-space': SPACE } } }))
      await page.goto(other.url())
      const panel = await openPanel(page)
      await panel.getByLabel('Email').fill(USER.email)
      await panel.getByLabel('Password', { exact: true }).fill('correct horse battery')
      await panel.getByRole('button', { name: 'Sign in', exact: true }).click()
      await panel.getByText(`Signed in as ${USER.email}`).waitFor()
      // Signed in with no space yet: the copies offer to connect one instead of calling the copy unavailable.
      const copies = panel.getByTestId('cloud-copies')
      await copies.getByRole('button', { name: 'Connect personal cloud' }).waitFor()
      assert.equal(await copies.getByRole('button', { name: 'Connect personal cloud' }).isDisabled(), false)
      assert.equal(await copies.getByText('The cloud copy is currently unavailable.').count(), 0)
      await page.screenshot({ path: '/tmp/stowra-cloud-no-space.png' })

      await otherPanel.getByText(`Signed in as ${USER.email}`).waitFor()
      // The start's check, the panel's, and the one the other page's sign-in caused.
      assert.deepEqual(await cloudCalls(other), ['GET /config', 'GET /session', 'GET /config', 'GET /session', 'GET /config', 'GET /session'])

      await panel.getByRole('button', { name: 'Sign out…' }).click()
      await page.getByRole('alertdialog', { name: 'Sign out of Cloud?' }).getByRole('button', { name: 'Sign out on the server' }).click()
      await panel.getByRole('button', { name: 'Sign in', exact: true }).waitFor()
      await otherPanel.getByRole('button', { name: 'Sign in', exact: true }).waitFor()
      assert.deepEqual((await cloudCalls(other)).length, 8)
      assert.deepEqual((await cloudCalls(page)).slice(-2), ['POST /session', 'DELETE /session'])
    },
  },
  {
    name: 'a password typed while the panel checks the account again stays in the form and is the one sent',
    // The start's check and the panel's, then the check another page's session change causes, held.
    host: healthyHost({ cloud_request: { byRoute: { 'GET /config': CONFIG, 'GET /session': [SIGNED_OUT, SIGNED_OUT, { ...SIGNED_OUT, held: true }], 'POST /session': SIGNED_IN, 'GET /personal-space': SPACE } } }),
    query: '?lang=en',
    run: async ({ page }) => {
      const sessionChecks = (n) => page.waitForFunction((count) => window.__STOWRA_HOST__.calls.filter((c) => c.command === 'cloud_request' && c.args.input.path === '/session').length === count, n)
      await sessionChecks(1)
      const panel = await openPanel(page)
      await sessionChecks(2)
      const signIn = panel.getByRole('button', { name: 'Sign in', exact: true })
      const password = panel.getByLabel('Password', { exact: true })
      await panel.getByLabel('Email').fill(USER.email)
      await password.fill('correct horse')
      // A session change in another page of the origin, as its cross-page message says it: what was typed
      // before the check stays, and the typing goes on while it runs.
      await page.evaluate(() => new BroadcastChannel('stowra-cloud-session-v1').postMessage({ version: 1, id: 'another-page-1', kind: 'changed' }))
      await sessionChecks(3)
      await password.pressSequentially(' battery')
      assert.equal(await signIn.isDisabled(), true, 'Sign in waits for the check')
      await page.evaluate(() => window.__STOWRA_HOST__.release('cloud_request'))
      // The click waits for Sign in to be enabled again, when the check has answered.
      await signIn.click()
      await panel.getByText(`Signed in as ${USER.email}`).waitFor()
      const sent = (await page.evaluate(() => window.__STOWRA_HOST__.calls)).filter((c) => c.command === 'cloud_request' && c.args.input.method === 'POST' && c.args.input.path === '/session')
      assert.deepEqual(
        sent.map((c) => [c.args.input.body.email, c.args.input.body.password]),
        [[USER.email, 'correct horse battery']],
      )
    },
  },
  {
    name: 'Return in the second-factor code field sends the code, as "Verify code" does',
    host: healthyHost({
      cloud_request: {
        byRoute: {
          'GET /config': CONFIG,
          'GET /session': answer({ user: USER, organizations: [], mfa: { currentLevel: 'aal1', required: true, factors: [{ id: 'totp-1', factorType: 'totp', status: 'verified', friendlyName: 'Phone' }] } }),
          'POST /mfa/verify': answer({ ok: true }),
          'GET /personal-space': SPACE,
        },
      },
    }),
    query: '?lang=en',
    run: async ({ page }) => {
      const panel = await openPanel(page)
      const code = panel.getByLabel('Code from the authenticator app')
      // Five digits are not a code yet: Return sends nothing.
      await code.fill('12345')
      await code.press('Enter')
      await code.fill('123456')
      await code.press('Enter')
      await page.waitForFunction(() => window.__STOWRA_HOST__.calls.some((c) => c.command === 'cloud_request' && c.args.input.path === '/mfa/verify'))
      const verify = (await page.evaluate(() => window.__STOWRA_HOST__.calls)).filter((c) => c.command === 'cloud_request' && c.args.input.path === '/mfa/verify')
      assert.deepEqual(verify.map((c) => ({ factorId: c.args.input.body.factorId, code: c.args.input.body.code })), [{ factorId: 'totp-1', code: '123456' }])
    },
  },
  ...[
    ['available', false, "Off by default. The sign-in is kept in the system's secure storage"],
    ['locked', true, "Unavailable: the system's storage cannot take the sign-in right now."],
    ['unavailable', true, "Unavailable: the system's storage cannot take the sign-in right now."],
  ].map(([state, disabled, note]) => ({
    name: `the remember choice with the vault ${state}`,
    host: healthyHost({
      credential_status: { reply: { ...credentialStatus, vault: { ...vaultStatus, state } } },
      cloud_request: { byRoute: { 'GET /config': CONFIG, 'GET /session': SIGNED_OUT } },
    }),
    query: '?lang=en',
    timeout: 60_000,
    run: async ({ page }) => {
      const panel = await openPanel(page)
      const box = panel.getByLabel('Remember the sign-in on this computer')
      await box.waitFor()
      assert.equal(await box.isDisabled(), disabled)
      assert.equal(await box.isChecked(), false)
      await panel.getByText(note).waitFor()
    },
  })),
]
