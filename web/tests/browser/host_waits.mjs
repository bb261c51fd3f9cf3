// Waits on what the page has sent its scripted host, polled from the test's side rather than in the page,
// whose clock a case may hold still. A wait ends at its condition, however many polls the loaded page
// needs, within Playwright's own 30 s.
import assert from 'node:assert/strict'
import { workspaceOf } from '../../../tests/shared/stored_workspace.mjs'

const BOUND_MS = 30_000

/** Resolves to `probe()`'s first truthy answer, asked every 100 ms; fails saying `what` after 30 s. */
export async function untilHost(page, probe, what) {
  for (const end = Date.now() + BOUND_MS; ; ) {
    const answer = await probe()
    if (answer) return answer
    if (Date.now() > end) assert.fail(what)
    // The poll's interval: the wait itself ends at the condition.
    await page.waitForTimeout(100)
  }
}

/** Waits until the last menu state the page published to the shell has this undo flag. */
export const menuUndo = (page, host, expected) =>
  untilHost(page, async () => (await host.calls('host_menu_state')).at(-1)?.args?.input?.undo === expected, `the menu's undo never became ${expected}`)

/** The workspace the page's last recovery commit to its scripted host holds (tests/shared/stored_workspace.mjs). */
export async function storedWorkspace(host) {
  const last = await host.lastCall('recovery_commit')
  return workspaceOf(Buffer.from(last.frame.payload).toString('utf8'))
}
