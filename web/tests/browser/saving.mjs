// What the page answers to a change made while its automatic copy is being written: the change is
// refused, not queued, and the user is asked to make it again.
export const SAVE_WAIT = 'Wait for saving to finish, then try the change again.'

/**
 * Clicks `target` until `done` (a locator) shows. A click the page refuses while it saves (SAVE_WAIT)
 * is made again once that notice has gone, as a user would, at most three times.
 */
export async function clickUntil(page, target, done, attempts = 3) {
  const refused = page.getByText(SAVE_WAIT).first()
  for (let attempt = 1; ; attempt += 1) {
    await target.click()
    await done.or(refused).first().waitFor()
    if (await done.first().isVisible()) return
    if (attempt === attempts) throw new Error(`the page refused the click ${attempts} times while it saved`)
    await refused.waitFor({ state: 'hidden' })
  }
}
