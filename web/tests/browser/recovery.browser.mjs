// The recovery copy's state as the page shows it at start, on a scripted host.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { healthyHost } from './host_tables.js'

// A workspace file encrypted with the password "correct horse" (the page's own codec made it).
const ENCRYPTED = readFileSync(new URL('./encrypted_workspace.txt', import.meta.url), 'utf8')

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
    name: 'an encrypted copy is unlocked with Enter in its password field, Unlock being the card’s main button',
    timeout: 120_000,
    host: healthyHost({
      recovery_read: {
        frame: { header: { status: 'ready', record: { revision: 2, fileName: 'Locked.stowra', savedDigest: null, savedAt: '2026-03-01T09:00:00.000Z' }, previous: null, original: false }, payload: ENCRYPTED },
      },
      recovery_commit: Array.from({ length: 10 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 3 } } })),
    }),
    query: '?lang=en',
    run: async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      const card = page.locator('.recovery-notice').filter({ has: page.getByRole('heading', { name: 'The recovery copy is encrypted' }) })
      await card.waitFor()
      assert.deepEqual(await card.locator('button.button--primary').allTextContents(), ['Unlock'])
      assert.deepEqual(await card.locator('.recovery-actions button').allTextContents(), ['Save the original copy', 'Enter password', 'Open another file', 'Start a new session…'])
      await page.screenshot({ path: '/tmp/stowra-recovery-encrypted.png' })
      await card.getByLabel('Workspace password').fill('correct horse')
      await card.getByLabel('Workspace password').press('Enter')
      await page.getByText('Workspace restored from the recovery copy.').waitFor({ timeout: 60_000 })
      assert.equal(await card.count(), 0)
    },
  },
]
