// The page's transient notices as they appear, recorded from the page's start (recordNotices, an init
// script the runner installs) and waited on in the record: the record itself is the one both drivers
// use (tests/shared/page_record.mjs), read here through the Playwright page.
//
//   const notices = await noticesFrom(page)
//   await page.getByRole('button', { name: 'Calculate loading' }).click()
//   await notices.shown('All 30 places placed')
import { NOTICE, recordFrom, recordScript } from '../../../tests/shared/page_record.mjs'

/** The init script (for context.addInitScript): every text the page's notice shows, in order. */
export const recordNotices = { content: recordScript(NOTICE) }

/** Runs the page-side function body `body` with `args` as its arguments. */
export const runIn = (page) => (body, args) => page.evaluate(`(function () { ${body} }).apply(null, ${JSON.stringify(args)})`)

/**
 * The notices shown from now on: shown(text) waits until one of them holds `text` (is `text`, with
 * exact) and resolves to it; seen() resolves to those shown so far.
 */
export const noticesFrom = (page) => recordFrom(runIn(page), NOTICE)
