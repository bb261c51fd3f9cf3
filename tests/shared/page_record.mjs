// A passing text of the page (its notice, the top bar's report line) as it appears. The page shows one
// notice and the next one replaces it, on a loaded machine sooner than a case can look; so every text the
// element shows is recorded from the page's start (an init script in the browser) or from the moment the
// record is installed (the real program), and a case waits on the record.
// A case marks the record before the act whose text it waits for, so that an earlier text of the same
// words does not count, unless it is still shown at the mark: the page keeps a notice shown when the same
// text comes again.

export const NOTICE = { selector: '[data-testid="notice"]', log: '__noticeLog' }
export const REPORT_STATUS = { selector: '[data-testid="report-status"]', log: '__reportStatusLog' }

// Page side (arguments: selector, log name): installs the record once; a second install keeps the first.
export const INSTALL_RECORD = `
  const [selector, name] = arguments
  if (Array.isArray(window[name])) return true
  const log = (window[name] = [])
  // A text already shown when the record is installed is its first: a mark taken now counts it as shown.
  let last = document.querySelector(selector)?.textContent ?? null
  if (last) log.push(last)
  new MutationObserver(() => {
    const text = document.querySelector(selector)?.textContent ?? null
    if (text !== last && text) log.push(text)
    last = text
  }).observe(document, { childList: true, subtree: true, characterData: true })
  return true`

/** The record as an init script's source (for a page that records from its start). */
export const recordScript = ({ selector, log }) => `(function () { ${INSTALL_RECORD} }).apply(null, ${JSON.stringify([selector, log])})`

// Page side (arguments: selector, log name): where the texts after the mark begin.
const MARK = `const [selector, name] = arguments; const log = window[name]; const shown = document.querySelector(selector)?.textContent
  return log.length - (shown && log[log.length - 1] === shown ? 1 : 0)`
const SEEN = `const [name, from] = arguments; return window[name].slice(from)`
const FIND = `const [name, from, text, exact] = arguments; return window[name].slice(from).find((n) => (exact ? n === text : n.includes(text))) ?? null`

// A bound on a page that never says it, not a wait: the record is polled from the test's side, since a
// case may hold the page's clock still.
export const RECORD_BOUND_MS = 60_000

/**
 * The texts `record` (NOTICE, REPORT_STATUS) shows from now on, read with `run(body, args)`: shown(text)
 * waits until one of them holds `text` (is `text`, with exact) and resolves to it; seen() resolves to those
 * shown so far. `install`: install the record first (a page that has none from its start).
 */
export async function recordFrom(run, record, { install = false } = {}) {
  if (install) await run(INSTALL_RECORD, [record.selector, record.log])
  const from = await run(MARK, [record.selector, record.log])
  const seen = () => run(SEEN, [record.log, from])
  return {
    seen,
    async shown(text, { exact = false, timeout = RECORD_BOUND_MS } = {}) {
      for (const end = Date.now() + timeout; ; ) {
        const found = await run(FIND, [record.log, from, text, exact])
        if (found !== null) return found
        if (Date.now() > end) throw new Error(`no notice said “${text}”; the page said: ${JSON.stringify(await seen())}`)
        await new Promise((resolve) => setTimeout(resolve, 100))
      }
    },
  }
}
