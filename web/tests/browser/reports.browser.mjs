// The PDF exports on the real page over the scripted host: the export menu, the simple mode's button and
// the native menu's "exportPdf" each make a real PDF and hand it to file_export with the report's name.
import assert from 'node:assert/strict'
import { healthyHost } from './host_tables.js'
import { noticesFrom } from './notices.mjs'
import { recordReportStatus, reportStatusShown } from './report_status.mjs'

const commits = Array.from({ length: 60 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 1 } } }))
const saved = (name) => ({ reply: { ok: true, value: { descriptor: { ref: 'a'.repeat(32), displayName: name, size: 1, digest: 'b'.repeat(64), modifiedAt: null, kind: 'pdf' }, delivery: 'durable' } } })

async function demo(page) {
  await page.getByRole('heading', { name: 'Where shall we start loading?' }).waitFor()
  await page.getByRole('button', { name: /Load demo data/ }).click()
  await page.getByText('Placed 30 of 30 cargo units in 1 transport unit.').waitFor({ timeout: 30_000 })
}

async function exports(host) {
  return (await host.calls('file_export')).map((c) => ({ name: c.frame.header.suggestedName, type: c.frame.header.content.mediaType, pdf: String.fromCharCode(...c.frame.payload.slice(0, 5)) }))
}

export default [
  {
    name: 'the simple mode and the export menu save the instructions and the loading plan as PDF; a character no report font has is named with the success',
    // Three reports are drawn and encoded in the page; a loaded machine needs more than the runner's 20 s.
    timeout: 120_000,
    host: healthyHost({ recovery_commit: commits, file_export: saved('Stowra-loading-instructions.pdf') }),
    query: '?lang=en',
    run: async ({ page, host }) => {
      await demo(page)
      let notices = await noticesFrom(page)
      await page.getByRole('button', { name: 'Loading instructions · PDF' }).first().click()
      await notices.shown('PDF saved.', { timeout: 30_000 })
      await page.getByRole('button', { name: 'Full mode' }).click()
      await page.getByRole('button', { name: 'Export' }).click()
      await page.getByRole('button', { name: 'Loading Plan · PDF' }).click()
      await page.waitForFunction(() => window.__STOWRA_HOST__.calls.filter((c) => c.command === 'file_export').length === 2, null, { timeout: 30_000 })
      assert.deepEqual(await exports(host), [
        { name: 'Stowra-loading-instructions.pdf', type: 'application/pdf', pdf: '%PDF-' },
        { name: 'Stowra-loading-plan.pdf', type: 'application/pdf', pdf: '%PDF-' },
      ])

      // A name with a character no report font has: the plan is still saved, and the notice says which.
      await page.getByRole('button', { name: 'Edit Box' }).first().click()
      const details = page.getByRole('dialog')
      await details.getByRole('textbox', { name: 'Name' }).fill('Box 😀')
      await details.getByRole('button', { name: 'Save' }).click()
      await details.waitFor({ state: 'detached' })
      notices = await noticesFrom(page)
      await page.getByRole('button', { name: 'Calculate loading' }).first().click()
      await notices.shown('All 30 places placed', { timeout: 30_000 })
      notices = await noticesFrom(page)
      await page.getByRole('button', { name: 'Export' }).click()
      await page.getByRole('button', { name: 'Loading Plan · PDF' }).click()
      await notices.shown('PDF saved. Some characters cannot be shown with the report fonts and are marked “□”: 😀', { timeout: 30_000 })
      await page.screenshot({ path: '/tmp/stowra-report-notice.png' })
    },
  },
  {
    name: 'a second export is refused from every entry while the first is being made, whose save dialog gets its own name; the top bar says so from the first moment',
    // A demo plan is made and its instructions drawn before the save dialog opens: a loaded machine needs more than a minute.
    timeout: 90_000,
    host: healthyHost({ recovery_commit: commits, file_export: { ...saved('Stowra-loading-instructions.pdf'), held: true } }),
    query: '?lang=en',
    before: async ({ context }) => context.addInitScript(recordReportStatus),
    run: async ({ page, host }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      await demo(page)
      // The state the page last told the menu for "Export PDF".
      const menuSays = (want) =>
        page.waitForFunction((w) => {
          const last = window.__STOWRA_HOST__.calls.filter((c) => c.command === 'host_menu_state').at(-1)
          return last !== undefined && (last.args.input ?? last.args).exportPdf === w
        }, want, { timeout: 30_000 })
      await menuSays(true)
      const status = page.getByTestId('report-status')
      await page.getByRole('button', { name: 'Loading instructions · PDF' }).first().click()
      await status.waitFor()
      assert.match((await reportStatusShown(page))[0] ?? '', /^Preparing the loading instructions/)
      await menuSays(false)
      assert.equal(await page.getByRole('button', { name: 'Loading Plan · PDF' }).first().isDisabled(), true)
      await host.emit('desktop:menu', { action: 'exportPdf' })
      await page.keyboard.press('Control+Shift+E')
      // The save dialog is open: the top bar names the file it is for, and nothing else was asked.
      await status.getByText('Saving “Stowra-loading-instructions.pdf”…').waitFor({ timeout: 30_000 })
      await page.screenshot({ path: '/tmp/stowra-report-status.png' })
      // The save dialog stays open until the menu's second command was taken, however slow the machine.
      await host.emit('desktop:menu', { action: 'exportPdf' })
      const notices = await noticesFrom(page)
      await page.evaluate(() => window.__STOWRA_HOST__.release('file_export'))
      await notices.shown('PDF saved.', { timeout: 30_000 })
      await status.waitFor({ state: 'detached' })
      await menuSays(true)
      assert.deepEqual(await exports(host), [{ name: 'Stowra-loading-instructions.pdf', type: 'application/pdf', pdf: '%PDF-' }])
    },
  },
  {
    name: 'the native menu runs the instructions from the help page; a cancelled save dialog shows nothing',
    // Two reports are drawn and encoded in the page; a loaded machine needs more than a minute.
    timeout: 90_000,
    host: healthyHost({ recovery_commit: commits, file_export: { reply: { ok: false, cancelled: true } } }),
    query: '?lang=en',
    run: async ({ page, host }) => {
      await demo(page)
      await host.emit('desktop:menu', { action: 'help' })
      await page.locator('.topbar__page', { hasText: 'How to work' }).waitFor()
      const notices = await noticesFrom(page)
      await host.emit('desktop:menu', { action: 'exportPdf' })
      await page.getByTestId('report-status').waitFor()
      await page.screenshot({ path: '/tmp/stowra-report-status-help.png' })
      await page.waitForFunction(() => window.__STOWRA_HOST__.calls.some((c) => c.command === 'file_export'), null, { timeout: 30_000 })
      assert.deepEqual(await exports(host), [{ name: 'Stowra-loading-instructions.pdf', type: 'application/pdf', pdf: '%PDF-' }])
      // The cancelled save dialog ends the report, and nothing was said about it.
      await page.getByTestId('report-status').waitFor({ state: 'detached' })
      assert.deepEqual((await notices.seen()).filter((text) => /PDF saved|Failed to create PDF/.test(text)), [])
      assert.equal(await page.getByText('PDF saved.').count(), 0)
      assert.equal(await page.getByText('Failed to create PDF').count(), 0)
    },
  },
]
