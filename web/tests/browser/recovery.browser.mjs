// The recovery copy's state as the page shows it at start, on a scripted host.
import assert from 'node:assert/strict'
import { healthyHost } from './host_tables.js'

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
]
