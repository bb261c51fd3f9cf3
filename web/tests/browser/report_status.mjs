// The top bar's report line as it changes. It says what is being made from an export's first moment and
// moves on to the next stage, or goes, sooner than a loaded page lets a case look; so a case that reads it
// records every text it shows from the page's start (recordReportStatus, an init script in `before`).
//
//   before: async ({ context }) => context.addInitScript(recordReportStatus),
//   ...
//   assert.match((await reportStatusShown(page))[0], /^Preparing the loading instructions/)

/** The init script: every text the report line shows, in order, in window.__reportStatusLog. */
export function recordReportStatus() {
  window.__reportStatusLog = []
  let last = null
  new MutationObserver(() => {
    const text = document.querySelector('[data-testid="report-status"]')?.textContent ?? null
    if (text !== last && text) window.__reportStatusLog.push(text)
    last = text
  }).observe(document, { childList: true, subtree: true, characterData: true })
}

/** Resolves to the texts the report line has shown since the page started. */
export const reportStatusShown = (page) => page.evaluate(() => window.__reportStatusLog)
