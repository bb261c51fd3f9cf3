// The recovery copy's state as the page shows it at start, on a scripted host.
import assert from 'node:assert/strict'
import { healthyHost } from './host_tables.js'
import { noticesFrom } from './notices.mjs'

const NOTHING_TO_SAVE = 'Nothing was saved: the recovery copy could not be read, so there is nothing to save yet. Open another file or start a new session.'

const recoveryRead = (header) => ({ frame: { header: { record: null, previous: null, original: false, ...header }, payload: '' } })

export default [
  {
    name: 'a store held by another process says so and asks for no password',
    host: healthyHost({ recovery_read: recoveryRead({ status: 'locked' }) }),
    run: async ({ page }) => {
      const notice = page.getByRole('alert').filter({ has: page.getByRole('heading', { name: 'The recovery copy is in use by another Stowra process' }) })
      await notice.waitFor()
      assert.equal(await page.getByLabel('Workspace password').count(), 0)
      assert.deepEqual(await notice.getByRole('button').allTextContents(), ['Try reading again', 'Open another file'])
      await page.screenshot({ path: '/tmp/stowra-recovery-held.png' })
    },
  },
  {
    name: 'a damaged copy asks before a new session and then starts one',
    host: healthyHost({
      recovery_read: recoveryRead({ status: 'corrupt', original: true, originalBytes: 120 }),
      recovery_commit: { reply: { ok: true, value: { revision: 1 } } },
    }),
    run: async ({ page, host }) => {
      await page.getByRole('heading', { name: 'The recovery copy could not be read' }).waitFor()
      await page.getByRole('button', { name: 'Start a new session…' }).click()
      await page.getByText('First save the original copy as a separate file.').waitFor()
      await page.screenshot({ path: '/tmp/stowra-recovery-confirm.png' })
      await page.getByRole('button', { name: 'Yes, start a new session' }).click()
      await page.getByTestId('planner-page').waitFor()
      const commit = (await host.calls('recovery_commit'))[0]
      assert.equal(commit.frame.header.expectedRevision, null, 'an unreadable start lets the store move the damaged slots aside')
      assert.equal(await page.getByRole('heading', { name: 'The recovery copy could not be read' }).count(), 0)
    },
  },
  {
    name: 'over a damaged store the file panel offers no save, and Control+S writes nothing and says why',
    host: healthyHost({ recovery_read: recoveryRead({ status: 'corrupt' }) }),
    run: async ({ page, host }) => {
      await page.getByRole('heading', { name: 'The recovery copy could not be read' }).waitFor()
      await page.locator('header.topbar').getByRole('button', { name: 'Workspace file' }).click()
      const panel = page.getByRole('dialog', { name: 'Workspace file' })
      await panel.waitFor()
      const buttons = await panel.locator('.dialog__footer button, footer button').allTextContents()
      assert.ok(!buttons.some((text) => text.startsWith('Save')), `the panel offers ${buttons.join(', ')}`)
      await page.screenshot({ path: '/tmp/stowra-recovery-nothing-to-save.png' })
      // Each save by keyboard writes nothing and says why, in the file panel, which it opens when it is closed.
      const why = panel.getByRole('alert').filter({ hasText: NOTHING_TO_SAVE })
      await page.keyboard.press('Control+S')
      await why.waitFor()
      await panel.locator('footer').getByRole('button', { name: 'Close' }).click()
      await panel.waitFor({ state: 'detached' })
      // The word went with its panel: the copy's own notice does not keep it.
      assert.equal(await page.getByText(NOTHING_TO_SAVE).count(), 0, 'the recovery notice kept why nothing was saved')
      await page.keyboard.press('Control+Shift+S')
      await why.waitFor()
      await page.setViewportSize({ width: 1280, height: 820 })
      await page.screenshot({ path: '/tmp/stowra-recovery-why-nothing-saved-1280x820.png' })
      await panel.locator('footer').getByRole('button', { name: 'Close' }).click()
      assert.equal(await page.getByLabel('File name').count(), 0, 'a save panel opened with nothing loaded')
      assert.deepEqual(await host.calls('file_save'), [])
    },
  },
  {
    name: 'over a store that cannot be written the demo is saved to a file, told in English',
    host: healthyHost({
      recovery_read: recoveryRead({ status: 'unavailable', error: { code: 'recovery_unavailable' } }),
      file_save: {
        reply: {
          ok: true,
          value: { descriptor: { ref: 'f1', displayName: 'demo.stowra', size: 10, digest: 'a'.repeat(64), modifiedAt: null, kind: 'stowra' }, delivery: 'durable', replaced: false },
        },
      },
    }),
    run: async ({ page, host }) => {
      await page.getByRole('heading', { name: 'The recovery copy is unavailable' }).waitFor()
      await page.getByRole('button', { name: /^Load demo data/ }).click()
      await page.getByTestId('planner-page').waitFor()
      await page.keyboard.press('Control+Shift+S')
      await page.getByLabel('File name').fill('demo')
      const notices = await noticesFrom(page)
      await page.getByRole('dialog').getByRole('button', { name: 'Save', exact: true }).click()
      await notices.shown('File saved. Could not update the recovery copy.')
      await page.screenshot({ path: '/tmp/stowra-recovery-saved-without-copy.png' })
      const saved = (await host.calls('file_save'))[0]
      // The demo's cargo, not the empty workspace a page without work would write.
      assert.match(Buffer.from(saved.frame.payload).toString('utf8'), /"cargo":\[\{/, 'the saved workspace lacks the demo cargo')
      assert.deepEqual(await host.calls('recovery_commit'), [])
    },
  },
  {
    name: 'over a store that cannot be written, reading it again asks before work in no file is given up',
    host: healthyHost({ recovery_read: recoveryRead({ status: 'unavailable', error: { code: 'recovery_unavailable' } }) }),
    run: async ({ page }) => {
      await page.getByRole('heading', { name: 'The recovery copy is unavailable' }).waitFor()
      await page.getByRole('button', { name: /^Load demo data/ }).click()
      await page.getByTestId('planner-page').waitFor()
      // A mark the page loses when it reloads.
      await page.evaluate(() => { window.__notReloaded = true })
      await page.getByRole('button', { name: 'Try reading again' }).click()
      const question = page.getByRole('alertdialog', { name: 'Read the recovery copy again?' })
      await question.waitFor()
      await page.screenshot({ path: '/tmp/stowra-recovery-reread-question.png' })
      await question.getByRole('button', { name: 'Cancel' }).click()
      await question.waitFor({ state: 'detached' })
      assert.equal(await page.evaluate(() => window.__notReloaded), true, 'the page reloaded although the question was cancelled')
      await page.getByTestId('planner-page').waitFor()
      await page.getByRole('button', { name: 'Try reading again' }).click()
      await question.getByRole('button', { name: 'Do not save and read again' }).click()
      await page.waitForFunction(() => window.__notReloaded === undefined)
      await page.getByRole('heading', { name: 'The recovery copy is unavailable' }).waitFor()
    },
  },
]
