// The page's transient notices as they appear. The page shows one notice at the bottom of the window and
// the next one replaces it, on a loaded machine sooner than a case can look; so the runner records every
// notice text from the page's start (recordNotices, an init script), and a case waits on the record.
// A case marks the record before the act whose notice it waits for, so that an earlier notice of the same
// text does not count, unless it is still shown at the mark: the page keeps a notice shown when the same
// text comes again.
//
//   const notices = await noticesFrom(page)
//   await page.getByRole('button', { name: 'Calculate loading' }).click()
//   await notices.shown('All 30 places placed')
import assert from 'node:assert/strict'

/** The init script: every text the page's notice shows, in order, in window.__noticeLog. */
export function recordNotices() {
  window.__noticeLog = []
  let last = null
  new MutationObserver(() => {
    const text = document.querySelector('[data-testid="notice"]')?.textContent ?? null
    if (text !== last && text) window.__noticeLog.push(text)
    last = text
  }).observe(document, { childList: true, subtree: true, characterData: true })
}

// A bound on a page that never says it, not a wait: the record is polled from the test's side, since a
// case may hold the page's clock still.
const BOUND_MS = 60_000

/**
 * The notices shown from now on: shown(text) waits until one of them holds `text` (is `text`, with
 * exact) and resolves to it; seen() resolves to those shown so far.
 */
export async function noticesFrom(page) {
  const from = await page.evaluate(() => window.__noticeLog.length - (document.querySelector('[data-testid="notice"]') ? 1 : 0))
  const seen = () => page.evaluate((f) => window.__noticeLog.slice(f), from)
  return {
    seen,
    async shown(text, { exact = false, timeout = BOUND_MS } = {}) {
      for (const end = Date.now() + timeout; ; ) {
        const found = await page.evaluate(([f, t, e]) => window.__noticeLog.slice(f).find((n) => (e ? n === t : n.includes(t))) ?? null, [from, text, exact])
        if (found !== null) return found
        if (Date.now() > end) assert.fail(`no notice said “${text}”; the page said: ${JSON.stringify(await seen())}`)
        await new Promise((resolve) => setTimeout(resolve, 100))
      }
    },
  }
}
