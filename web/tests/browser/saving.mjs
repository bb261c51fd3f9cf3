import assert from 'node:assert/strict'
import { noticesFrom } from './notices.mjs'

// A bound on a page that neither does a change nor refuses it.
const BOUND_MS = 60_000

// What the page answers to a change made while its automatic copy is being written: the change is
// refused, not queued, and the user is asked to make it again.
export const SAVE_WAIT = 'Wait for saving to finish, then try the change again.'

// What the page says of New project, asked for while a copy is being written: it runs once the copy is.
export const COMMAND_WAITS = 'Saving is in progress. “New project” will run as soon as it finishes.'

/**
 * Waits until the top bar says the automatic copy on this device is current: no change waits for its
 * pause and no copy is being written, as the page itself tells.
 */
export const copyCaughtUp = (page) => page.locator('.topbar [role="status"]', { hasText: 'On this device' }).waitFor()

/**
 * Does `act` (a click, a key press) until `done` (a locator) shows. An act the page refuses while it
 * saves (SAVE_WAIT, a notice that the next one may replace before a case can look, so read from the
 * notice record) is made again once that notice has gone, as a user would, at most three times.
 */
export async function actUntil(page, act, done, attempts = 3) {
  for (let attempt = 1; ; attempt += 1) {
    const notices = await noticesFrom(page)
    await act()
    for (const end = Date.now() + BOUND_MS; ; ) {
      if (await done.first().isVisible()) return
      if ((await notices.seen()).some((text) => text.includes(SAVE_WAIT))) break
      if (Date.now() > end) assert.fail(`the page neither did the change nor refused it; it said: ${JSON.stringify(await notices.seen())}`)
      // The poll's interval: the wait itself ends at either answer.
      await page.waitForTimeout(100)
    }
    if (attempt === attempts) throw new Error(`the page refused the change ${attempts} times while it saved`)
    await page.getByText(SAVE_WAIT).first().waitFor({ state: 'hidden' })
  }
}

/** Clicks `target` until `done` shows, as actUntil. */
export const clickUntil = (page, target, done, attempts = 3) => actUntil(page, () => target.click(), done, attempts)
