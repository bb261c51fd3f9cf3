// The native menu's commands on the real page over the scripted host: "Export PDF" waits while a
// calculation runs, as the page's own export buttons do, and "Sign out…" opens the question how to sign out.
import assert from 'node:assert/strict'
import { cloudSession, healthyHost } from './host_tables.js'
import { recordReportStatus, reportStatusShown } from './report_status.mjs'

const commits = Array.from({ length: 60 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))

// Once `__holdPacking` is set, a new packing worker takes the request and never answers.
function holdablePackingWorker() {
  const Real = window.Worker
  window.__holdPacking = false
  function Worker(url, options) {
    if (!window.__holdPacking || options?.name !== 'packing.worker') return new Real(url, options)
    return { onmessage: null, onerror: null, postMessage() {}, terminate() {}, addEventListener() {}, removeEventListener() {} }
  }
  Worker.prototype = Real.prototype
  window.Worker = Worker
}

// The state the page last told the menu for one item.
const menuSays = (page, id, want) =>
  page.waitForFunction(
    ([item, w]) => {
      const last = window.__STOWRA_HOST__.calls.filter((c) => c.command === 'host_menu_state').at(-1)
      return last !== undefined && (last.args.input ?? last.args)[item] === w
    },
    [id, want],
    { timeout: 30_000 },
  )

const USER = { id: '11111111-1111-4111-8111-111111111111', email: 'planner@example.com' }
const answer = (body) => ({ reply: { ok: true, value: { status: 200, body, epoch: 1, session: cloudSession } } })

export default [
  {
    name: 'the menu’s Export PDF and its shortcut make no report while a calculation runs',
    timeout: 120_000,
    host: healthyHost({ recovery_commit: commits }),
    query: '?lang=en',
    before: async ({ context }) => {
      await context.addInitScript(holdablePackingWorker)
      await context.addInitScript(recordReportStatus)
    },
    run: async ({ page, host }) => {
      await page.getByRole('button', { name: /Load demo data/ }).click()
      await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 60_000 })
      await menuSays(page, 'exportPdf', true)
      await page.evaluate(() => (window.__holdPacking = true))
      await page.getByRole('button', { name: 'Recalculate' }).click()
      await page.locator('.planner-pill[data-state="busy"]').waitFor()
      await menuSays(page, 'exportPdf', false)
      await host.emit('desktop:menu', { action: 'exportPdf' })
      await page.keyboard.press('Control+Shift+E')
      // The page takes the commands in order: once the About box asked for after them is open, an export
      // either of them started has said so in the top bar, from its first moment.
      await host.emit('desktop:menu', { action: 'about' })
      await page.getByRole('dialog', { name: /^Stowra / }).waitFor()
      assert.deepEqual(await reportStatusShown(page), [], 'a report was started while the calculation ran')
      assert.equal(await host.callCount('file_export'), 0)
    },
  },
  {
    name: 'the menu’s Sign out… opens the question how to sign out over the cloud panel',
    timeout: 90_000,
    host: healthyHost({
      cloud_request: { byRoute: { 'GET /config': answer({ enabled: true }), 'GET /session': answer({ user: USER, organizations: [] }), 'GET /personal-space': answer({ space: null }) } },
    }),
    query: '?lang=en',
    run: async ({ page, host }) => {
      await menuSays(page, 'signOut', true)
      await host.emit('desktop:menu', { action: 'signOut' })
      const question = page.getByRole('alertdialog', { name: 'Sign out of Cloud?' })
      await question.waitFor()
      await page.screenshot({ path: '/tmp/stowra-menu-sign-out.png' })
      await question.getByRole('button', { name: 'Cancel' }).click()
      await question.waitFor({ state: 'detached' })
      await page.getByRole('dialog', { name: 'Cloud' }).getByText(`Signed in as ${USER.email}`).waitFor()
    },
  },
]
