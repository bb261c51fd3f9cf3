// A workspace that its layout history fills, on the real page: a long job whose every version holds its
// megabytes of rows and notes twice (the project and its plan's fingerprint). The change that would pass the
// workspace's limit is refused with a notice that names the way on, and that way works: the workspace, every
// version included, goes to a file, and edits go on without the earlier versions.
import assert from 'node:assert/strict'
import { healthyHost } from './host_tables.js'
import { filledCopyScript } from './workspace_files.mjs'
import { noticesFrom } from './notices.mjs'

// The planner's job, whose every version holds its rows and notes twice (the project and its plan's
// fingerprint), and an older job whose versions, some 0.65 MB each, fill the workspace to within a rename of 50 MiB.
// The stored copy is made in the page.
const job = { id: '8e4f2a6b-1c3d-4e5f-9a7b-2c4d6e8f0a1b', name: 'Long job', rows: 200, noteChars: 2_000 }
const older = { id: '3a1b5c7d-9e2f-4a6b-8c0d-1e3f5a7b9c2d', name: 'Archive job', rows: 100, noteChars: 3_000 }
const stored = filledCopyScript([job, older], 52_428_800 - 800_000)
const commits = Array.from({ length: 40 }, (_, i) => ({ reply: { ok: true, value: { revision: i + 2 } } }))
const ARCHIVE = 'Long job versions.stowra'
const saved = { ok: true, value: { descriptor: { ref: 'saved-1', displayName: ARCHIVE, size: 1, digest: 'b'.repeat(64), modifiedAt: null, kind: 'stowra' }, delivery: 'durable', replaced: false } }
const FULL = 'Change not applied: with it the workspace would be larger than 50 MiB.'

async function rename(page, name) {
  await page.getByRole('button', { name: 'Project Settings' }).click()
  const dialog = page.getByRole('dialog')
  await dialog.getByLabel('Project name').fill(name)
  await dialog.getByRole('button', { name: 'Save' }).click()
  return dialog
}

export default [
  {
    name: 'a change the layout history leaves no room for names the way on, and after it edits go on',
    timeout: 240_000,
    host: healthyHost({ recovery_commit: commits, file_save: { reply: saved } }),
    before: ({ context }) => context.addInitScript(stored),
    query: '?lang=en',
    run: async ({ page, host }) => {
      await page.setViewportSize({ width: 1280, height: 820 })
      await page.getByTestId('planner-page').waitFor({ timeout: 90_000 })
      const refused = page.getByRole('alert').filter({ hasText: FULL })
      // The first rename is refused, or at most the second: kept, its dialog closes; refused, the notice says why.
      let dialog
      for (let renames = 1; ; renames += 1) {
        dialog = await rename(page, `Long job, rename ${renames}`)
        await page.waitForFunction(
          (text) => !document.querySelector('[role="dialog"]') || [...document.querySelectorAll('[role="alert"]')].some((node) => node.textContent.includes(text)),
          FULL,
          { timeout: 90_000 },
        )
        if (await refused.count()) break
        assert.ok(renames < 2, 'the workspace took a second rename')
      }
      await refused.waitFor()
      assert.match(await refused.textContent(), /keep them in a file and go on without them/)
      assert.doesNotMatch(await refused.textContent(), /browser/)
      if (await dialog.count()) await dialog.getByRole('button', { name: 'Cancel' }).click()
      await page.screenshot({ path: '/tmp/stowra-workspace-full.png' })

      await refused.getByRole('button', { name: 'Keep earlier versions in a file…' }).click()
      // A workspace without a file is saved through the save panel, where its protection can be chosen.
      const panel = page.getByRole('dialog').filter({ has: page.getByLabel('File name') })
      await panel.waitFor({ timeout: 90_000 })
      const notices = await noticesFrom(page)
      await panel.getByRole('button', { name: 'Save', exact: true }).click()
      await notices.shown(`Earlier versions are kept in ${ARCHIVE}.`, { timeout: 90_000 })
      // Only the header is read back: the file's bytes are the whole workspace.
      const targets = await page.evaluate(() => window.__STOWRA_HOST__.calls.filter((c) => c.command === 'file_save').map((c) => c.frame.header.target.kind))
      assert.deepEqual(targets, ['new'])
      assert.equal(await refused.count(), 0)
      await page.screenshot({ path: '/tmp/stowra-versions-kept.png' })

      // The refused change is made again and kept, and so is the next one.
      for (const name of ['Long job, made again', 'Long job, and once more']) {
        await (await rename(page, name)).waitFor({ state: 'detached', timeout: 90_000 })
        await page.getByText(name).first().waitFor()
      }
      assert.equal(await refused.count(), 0)
      assert.equal(await host.callCount('file_save'), 1)
    },
  },
]
