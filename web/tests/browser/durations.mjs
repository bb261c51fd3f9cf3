// Writes durations.json from the log of a whole browser phase (the "browser tests" part of the test
// command's output, or run.mjs's own output): each page case's time from its "ok" line, each fixture
// suite's from its "suite time" line, in seconds. A case or suite the log does not hold keeps its time, and
// one no longer there is dropped. A case's first run counts: a case that ran again is timed as it failed.
// Usage: node tests/browser/durations.mjs LOG
import { readdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { mergeTimes } from '../../../tests/shared/runner_core.mjs'

const here = fileURLToPath(new URL('.', import.meta.url))
const file = join(here, 'durations.json')
const log = readFileSync(process.argv[2], 'utf8')
const { page, suites } = JSON.parse(readFileSync(file, 'utf8'))
// A case's first "ok" line counts; a case that ran again is timed as it failed.
const pageMs = new Map()
for (const [, name, ms] of log.matchAll(/^ok {4}(.+) \((\d+) ms\)$/gm)) if (!pageMs.has(name)) pageMs.set(name, Number(ms))
const suiteMs = new Map([...log.matchAll(/^suite time: (\S+): (\d+) s$/gm)].map(([, name, seconds]) => [name, Number(seconds) * 1000]))
// The names run.mjs gives the cases and the suites there are now.
const cases = new Set()
for (const name of readdirSync(here).filter((f) => f.endsWith('.browser.mjs'))) {
  for (const test of (await import(join(here, name))).default) cases.add(`${name.replace('.browser.mjs', '')}: ${test.name}`)
}
const files = new Set(readdirSync(here).filter((f) => f.endsWith('.test.mjs')))
writeFileSync(file, `${JSON.stringify({ page: mergeTimes(page, pageMs, cases), suites: mergeTimes(suites, suiteMs, files) }, null, 2)}\n`)
