import assert from 'node:assert/strict'
import { NOTICE } from '../../../tests/shared/page_record.mjs'
import { COMMAND_WAITS, COPY_HOLDS_ALL, REFUSED, SAVE_STATE, SAVE_WAIT, pressUntil } from '../../../tests/shared/save_state.mjs'
import { noticesFrom } from './notices.mjs'

export { COMMAND_WAITS, SAVE_WAIT }

// A bound on a page that neither does a change nor refuses it.
const BOUND_MS = 60_000

// The top bar's save state once the copy holds every change: exactly one of its texts.
const copyHoldsAll = new RegExp(`^(?:${COPY_HOLDS_ALL.map((text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('|')})$`)

/**
 * Waits until the top bar says the automatic copy on this device is current (plainly or encrypted): no
 * change waits for its pause and no copy is being written, as the page itself tells.
 */
export const copyCaughtUp = (page) => page.locator(SAVE_STATE, { hasText: copyHoldsAll }).waitFor()

/**
 * Does `act` (a click, a key press) until `done` (a locator) shows. An act the page refuses while it
 * saves (SAVE_WAIT, a notice that the next one may replace before a case can look, so read from the
 * notice record) is made again once that notice has gone, as a user would, at most three times.
 */
export async function actUntil(page, act, done, attempts = 3) {
  let notices
  await pressUntil({
    attempts,
    press: async () => {
      notices = await noticesFrom(page)
      await act()
    },
    outcome: async () => {
      for (const end = Date.now() + BOUND_MS; ; ) {
        if (await done.first().isVisible()) return 'done'
        if ((await notices.seen()).some((text) => text.includes(SAVE_WAIT))) return REFUSED
        if (Date.now() > end) assert.fail(`the page neither did the change nor refused it; it said: ${JSON.stringify(await notices.seen())}`)
        // The poll's interval: the wait itself ends at either answer.
        await page.waitForTimeout(100)
      }
    },
    // The notice itself, which is what asks for the change again.
    recover: () => page.locator(NOTICE.selector, { hasText: SAVE_WAIT }).waitFor({ state: 'hidden' }),
    refused: (n) => `the page refused the change ${n} times while it saved`,
  })
}

/** Clicks `target` until `done` shows, as actUntil. */
export const clickUntil = (page, target, done, attempts = 3) => actUntil(page, () => target.click(), done, attempts)
