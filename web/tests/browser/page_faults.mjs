// What counts as a fault of a page under test, for the runner's cases and the fixture suites alike:
// an uncaught error, a console error, and a request that failed or was answered with an error status.
// A case that provokes one on purpose names it in `allow`, one pattern per expected fault.

// The browser asks for a favicon by itself; no page of this project links one.
const BROWSER_OWN = /\/favicon\.ico$/

// Chromium writes "Failed to load resource" to the console for every failed request, without its
// address; the request itself is reported, with the address, and allowed as such.
const REQUEST_ECHO = /^Failed to load resource\b/

// A new page starts on a blank document without an origin, which runs the context's init scripts
// too; what those scripts meet there (no storage, say) is not the page under test.
const onBlank = (page) => page.url() === 'about:blank'

/**
 * Collects the faults of every page of `context`, those open now and those it opens later, as texts
 * ("page error: …", "console error: …", "request failed: …", "response 404: …"). `allow` holds
 * patterns of faults the case expects; a fault that matches one is not collected. `take()` hands over
 * the faults collected since the last call.
 */
export function watchFaults(context, { allow = [] } = {}) {
  let faults = []
  const note = (fault) => {
    if (!allow.some((pattern) => pattern.test(fault))) faults.push(fault)
  }
  const watch = (page) => {
    page.on('pageerror', (error) => {
      if (!onBlank(page)) note(`page error: ${error.message}`)
    })
    page.on('console', (message) => {
      if (message.type() === 'error' && !REQUEST_ECHO.test(message.text()) && !onBlank(page)) note(`console error: ${message.text()}`)
    })
    page.on('requestfailed', (request) => {
      if (!BROWSER_OWN.test(request.url())) note(`request failed: ${request.method()} ${request.url()} (${request.failure()?.errorText})`)
    })
    page.on('response', (response) => {
      if (response.status() >= 400 && !BROWSER_OWN.test(response.url())) note(`response ${response.status()}: ${response.request().method()} ${response.url()}`)
    })
  }
  context.pages().forEach(watch)
  context.on('page', watch)
  return {
    take() {
      const taken = faults
      faults = []
      return taken
    },
  }
}
