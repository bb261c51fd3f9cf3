// Browser tests: the built page in Debian's Chromium, driven by Playwright,
// with a scripted host standing in for the native shell.
//
// How to add a test: create web/tests/browser/<topic>.browser.mjs that
// default-exports a list of tests:
//
//   import assert from 'node:assert/strict'
//   import { healthyHost } from './host_tables.js'
//   export default [
//     {
//       name: 'boots to the planner',
//       host: healthyHost({ credential_status: { refuse: 'Internal' } }),  // the scripted host's table
//       query: '?lang=de',                   // optional: appended to index.html
//       timeout: 180_000,                    // optional: a longer limit than the runner's 120 s
//       webgl: true,                         // optional: the Chromium that draws WebGL in software
//       before: async ({ context }) => {},   // optional: routes, storage, before the page loads
//       allow: [/^request failed: GET .*\/de-/], // optional: the faults the case provokes (page_faults.mjs)
//       run: async ({ page, host }) => {
//         await page.getByRole('heading', { name: 'Failed to open workspace' }).waitFor()
//         assert.deepEqual((await host.calls()).map((c) => c.command).slice(0, 1), ['bridge_version'])
//       },
//     },
//   ]
//
// Each test gets a fresh browser context (its own storage) and a page loaded
// after the scripted host (scripted_host.js; its header lists the answer
// forms) has been installed from `host`. host.calls() reads every call the
// page made (host.calls(command) those of one command; host.callCount(command)
// and host.lastCall(command) without handing the others over), and
// host.emit(event, payload) sends a host event. A test fails on a fault of
// its page (an uncaught error, a console error, a failed request; page_faults.mjs)
// that `allow` does not name, and on any content security policy violation,
// which is how zod's jitless mode is held to. Every notice the page shows is
// recorded as it appears (notices.mjs), for a case to wait on with noticesFrom. The lanes, the bound, the
// closing "ran again" line and the durations are those of the end-to-end runner too (tests/shared/runner_core.mjs).
//
// A suite that needs a page of its own (a fixture built from its own entry)
// can instead be a node:test file named <topic>.test.mjs with its fixture in
// fixtures/<topic>/ (opened through fixtureSuite in fixture_suite.mjs); the runner runs those
// as node:test files (run_suites.mjs) beside its own tests.
//
// Usage: node tests/browser/run.mjs [--page DIR] [name filter]. It builds the page (unless --page
// names a folder that holds it built) and the fixture pages into temporary folders, once each, and
// starts the Chromiums (plain, without GL, with software WebGL) that every test and suite connects
// to; set no environment, it reads none. It closes with a line naming the cases that passed only on a
// second run ("N cases ran again: …") and the page cases' "N passed, N failed".
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs'
import { availableParallelism, tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'
import { serveFolder, startSharedBrowsers, startSharedFixtures } from './loopback.mjs'
import { watchFaults } from './page_faults.mjs'
import { recordNotices } from './notices.mjs'
import { inLanes, longestFirst, ranAgainLine, withTimeout } from '../../../tests/shared/runner_core.mjs'

const here = fileURLToPath(new URL('.', import.meta.url))
const webDir = resolve(here, '..', '..')
// --page DIR: the page as built already (web/dist of the program's build), instead of a build of its own.
const pageArg = process.argv.indexOf('--page')
const builtPage = pageArg >= 0 ? resolve(process.argv[pageArg + 1]) : null
const filter = process.argv.filter((_, i) => pageArg < 0 || (i !== pageArg && i !== pageArg + 1))[2] ?? ''

// A bound on a hung case, well above Playwright's own 30 s wait, so that a case that fails says which wait;
// not a time goal (those are benchmarks): a case that takes 20 s alone takes three times that beside the
// suites, the builds and the end-to-end lanes of the test command, and is not hung.
const TEST_TIMEOUT_MS = 120_000

// The page cases run side by side (see runPageTests).
const PAGE_LANES = availableParallelism() >= 8 ? 3 : 1

// Resolves to the exit status of `args` run with this Node and its output, kept and handed back
// whole so that a build's lines do not cut into those of the work running beside it.
function runNode(args, env = {}) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, args, { cwd: webDir, env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] })
    const output = []
    child.stdout.on('data', (chunk) => output.push(chunk))
    child.stderr.on('data', (chunk) => output.push(chunk))
    child.on('close', (code) => resolve({ status: code ?? 1, output: Buffer.concat(output).toString() }))
  })
}

async function buildPage(outDir) {
  const vite = join(webDir, 'node_modules', 'vite', 'bin', 'vite.js')
  const { status, output } = await runNode([vite, 'build', '--logLevel', 'error', '--outDir', outDir, '--emptyOutDir'])
  process.stdout.write(output)
  if (status !== 0) throw new Error('the page did not build')
}

async function loadTests() {
  const files = readdirSync(here).filter((f) => f.endsWith('.browser.mjs')).sort()
  const tests = []
  for (const file of files) {
    const module = await import(join(here, file))
    for (const test of module.default) tests.push({ ...test, name: `${file.replace('.browser.mjs', '')}: ${test.name}` })
  }
  return longestFirst(tests.filter((t) => t.name.includes(filter)), (t) => durations.page[t.name])
}

// The page cases' and the fixture suites' times (seconds) in a run of the whole test command: each queue
// starts its longest, so that a run does not end on one long case left alone. One not listed (new or
// renamed) starts first, as it may be long. `node tests/browser/durations.mjs LOG` writes them from the
// output of a whole run.
const durations = JSON.parse(readFileSync(join(here, 'durations.json'), 'utf8'))

const hostScript = readFileSync(join(here, 'scripted_host.js'), 'utf8')

async function runOne(browser, baseUrl, test) {
  const context = await browser.newContext()
  try {
    await context.addInitScript({ content: hostScript })
    await context.addInitScript({ content: `installScriptedHost(${JSON.stringify(test.host ?? {})})` })
    await context.addInitScript(recordNotices)
    await context.addInitScript(() => {
      window.__policyViolations = []
      document.addEventListener('securitypolicyviolation', (e) => {
        window.__policyViolations.push(`${e.violatedDirective}: ${e.blockedURI}`)
      })
    })
    if (test.before) await test.before({ context })
    const faults = watchFaults(context, { allow: test.allow })
    const page = await context.newPage()
    keepShotsForPeople(page)
    // A recovery commit carries the whole workspace: the page hands over only the calls asked for.
    const host = {
      calls: (command) => page.evaluate((c) => window.__STOWRA_HOST__.calls.filter((call) => c === null || call.command === c), command ?? null),
      callCount: (command) => page.evaluate((c) => window.__STOWRA_HOST__.calls.filter((call) => call.command === c).length, command),
      lastCall: (command) => page.evaluate((c) => window.__STOWRA_HOST__.calls.findLast((call) => call.command === c) ?? null, command),
      emit: (event, payload) => page.evaluate(([e, p]) => window.__STOWRA_HOST__.emit(e, p), [event, payload]),
    }
    await page.goto(`${baseUrl}/index.html${test.query ?? ''}`)
    // A case's own limit only lengthens the runner's.
    const ms = Math.max(test.timeout ?? 0, TEST_TIMEOUT_MS)
    await withTimeout(test.run({ page, host, context }), ms, `${test.name} took longer than ${ms} ms`)
    const violations = await page.evaluate(() => window.__policyViolations ?? [])
    assert.deepEqual(violations, [], 'content security policy violations')
    assert.deepEqual(faults.take(), [], 'faults of the page')
  } finally {
    await context.close()
  }
}

// A screenshot saved to a file is for people to look at and checks nothing: one the browser could not take
// on a loaded machine (its compositor did not answer) is said in the log instead of failing the case.
// A screenshot a case reads back (no path) fails as before.
function keepShotsForPeople(page) {
  const take = page.screenshot.bind(page)
  page.screenshot = async (options) => {
    if (!options?.path) return take(options)
    try {
      return await take(options)
    } catch (error) {
      console.log(`      (no screenshot ${options.path}: ${String(error.message).split('\n')[0]})`)
      return null
    }
  }
}

function nodeTestSuites() {
  return longestFirst(readdirSync(here).filter((f) => f.endsWith('.test.mjs') && f.includes(filter)).sort(), (f) => durations.suites[f])
}

const suiteRunner = join(here, 'run_suites.mjs')

// Resolves to the suites' exit status and the cases that failed their first run (ranAgain).
async function runNodeTestSuites(suites, shared) {
  const { status, output } = await runNode([suiteRunner, ...suites.map((f) => join(here, f))], shared.env)
  process.stdout.write(output)
  if (status === 0) return { status: 0, ranAgain: [] }
  // A suite that failed is run once more, alone, as a safety net whose every use the run's closing
  // lines name: it must pass then, and the first failure stays in the log above.
  const failed = [...new Set([...output.matchAll(/^test at (?:.*\/)?tests\/browser\/([\w.-]+\.test\.mjs):/gm)].map((m) => m[1]))]
  const failedCases = [...output.matchAll(/^failed case: (.+)$/gm)].map((m) => m[1])
  if (failed.length === 0) return { status: 1, ranAgain: [] }
  console.log(`\n== running again, one at a time: ${failed.join(', ')}`)
  const again = await runNode([suiteRunner, '--one-at-a-time', ...failed.map((f) => join(here, f))], shared.env)
  process.stdout.write(again.output)
  return { status: again.status === 0 ? 0 : 1, ranAgain: failedCases.length > 0 ? failedCases : failed }
}

async function main() {
  const tests = await loadTests()
  const suites = nodeTestSuites()
  if (tests.length === 0 && suites.length === 0) return 0
  const work = mkdtempSync(join(tmpdir(), 'stowra-browser-'))
  const dist = builtPage ?? join(work, 'dist')
  const browsers = await startSharedBrowsers()
  // The page and the fixture pages build side by side; the page's cases start as soon as the page
  // is built and the suites as soon as theirs are, since each mostly waits on its own pages.
  const fixtures = suites.length > 0 ? startSharedFixtures(browsers) : null
  try {
    const suitesRun = fixtures ? fixtures.then((shared) => runNodeTestSuites(suites, shared)) : Promise.resolve({ status: 0, ranAgain: [] })
    const [pages, suitesDone] = await Promise.all([
      tests.length > 0 ? (builtPage ? Promise.resolve() : buildPage(dist)).then(() => runPageTests(tests, dist, browsers)) : { failed: 0, ranAgain: [] },
      suitesRun,
    ])
    // A case that passed only on its second run is named like a failure, though the run passes.
    console.log(ranAgainLine([...pages.ranAgain, ...suitesDone.ranAgain]))
    console.log(`${tests.length - pages.failed} passed, ${pages.failed} failed`)
    return pages.failed > 0 || suitesDone.status !== 0 ? 1 : 0
  } finally {
    await fixtures?.then((shared) => shared.stop(), () => {})
    await browsers.stop()
    rmSync(work, { recursive: true, force: true })
  }
}

// Resolves to how many page cases failed and the names of those that failed their first run.
async function runPageTests(tests, dist, endpoints) {
  let server
  let browser
  let webglBrowser
  let failed = 0
  let ranAgain = []
  try {
    let baseUrl
    ;({ server, origin: baseUrl } = await serveFolder(dist))
    browser = await chromium.connect(endpoints.plain)
    const attempt = async (test) => {
      const started = Date.now()
      try {
        if (test.webgl) webglBrowser ??= await chromium.connect(endpoints.webgl)
        await runOne(test.webgl ? webglBrowser : browser, baseUrl, test)
        console.log(`ok    ${test.name} (${Date.now() - started} ms)`)
        return true
      } catch (error) {
        console.log(`FAIL  ${test.name}\n      ${String(error?.stack ?? error).split('\n').join('\n      ')}`)
        return false
      }
    }
    const retry = []
    // Each case waits mostly on its page's timers and workers; three run side by side where the
    // machine has the cores for it, from the start, beside the suites (four side by side where there are eight cores, else a file fewer than
    // the cores, run_suites.mjs): the page cases take longer than the suites together, and the cases
    // left for the lanes after the suites ended made the phase's tail. A fourth lane made every case
    // beside it slower than it saved. The lanes take the longest case left, so they end together.
    await inLanes([...tests], PAGE_LANES, async (test) => {
      if (!(await attempt(test))) retry.push(test)
    })
    // The page cases run while the program builds and the end-to-end suite runs beside them, and each
    // waits on a whole page boot within its bound. A case that failed runs once more after the others,
    // two side by side on the machine the other phases have mostly left by then; it must pass then, and
    // the first failure stays in the log above.
    ranAgain = retry.map((t) => t.name)
    if (retry.length > 0) console.log(`\n== running again: ${ranAgain.join('; ')}`)
    await inLanes(retry, 2, async (test) => {
      if (!(await attempt(test))) failed += 1
    })
  } finally {
    await browser?.close()
    await webglBrowser?.close()
    server?.close()
  }
  return { failed, ranAgain }
}

process.exitCode = await main()
