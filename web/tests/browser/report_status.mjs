// The top bar's report line as it changes. It says what is being made from an export's first moment and
// moves on to the next stage, or goes, sooner than a loaded page lets a case look; so a case that reads it
// records every text it shows from the page's start (recordReportStatus, an init script in `before`), with
// the record both drivers use (tests/shared/page_record.mjs).
//
//   before: async ({ context }) => context.addInitScript(recordReportStatus),
//   ...
//   assert.match((await reportStatusShown(page))[0], /^Preparing the loading instructions/)
import { REPORT_STATUS, recordScript } from '../../../tests/shared/page_record.mjs'

/** The init script: every text the report line shows, in order. */
export const recordReportStatus = { content: recordScript(REPORT_STATUS) }

/** Resolves to the texts the report line has shown since the page started. */
export const reportStatusShown = (page) => page.evaluate((log) => window[log], REPORT_STATUS.log)
