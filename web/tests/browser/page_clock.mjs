// The page's fake clock held still, for the cases that time a watchdog on it.
//
// Playwright pauses its clock at a time it is given, and until then the clock runs on with the real one.
// The time is read from the page in one call and the pause made in the next: a loaded page takes longer
// than the second between them, and the pause then refuses a time already past ("Cannot fast-forward to
// the past"), though it has stopped the clock by then. So the pause is made again from the time the
// clock stopped at, which stays where it is.

const AHEAD_MS = 1000

/** Stops the page's clock about a second ahead of its time; from then on it moves only by runFor. */
export async function pauseClock(page) {
  for (let attempt = 1; ; attempt += 1) {
    const now = await page.evaluate(() => Date.now())
    try {
      await page.clock.pauseAt(now + AHEAD_MS)
      return
    } catch (error) {
      if (attempt === 3 || !String(error?.message).includes('to the past')) throw error
    }
  }
}
