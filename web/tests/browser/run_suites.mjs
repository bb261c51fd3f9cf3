// Runs the node:test files named on its command line in the order given, several side by side (one at
// a time with --one-at-a-time), with the spec reporter; the exit status is 1 once a case failed.
// `node --test` would sort the files by name, and the runner starts the longest first. Each failed case
// is named once more after the report, on a line of its own ("failed case: FILE: NAME"), which the
// runner reads to say which cases ran again, after each file's time ("suite time: FILE: N s").
import { availableParallelism } from 'node:os'
import { basename } from 'node:path'
import { run } from 'node:test'
import { spec } from 'node:test/reporters'

const oneAtATime = process.argv.includes('--one-at-a-time')
const files = process.argv.slice(2).filter((arg) => arg !== '--one-at-a-time')
// Side by side, a file fewer than the cores; where the page cases run three lanes beside them (run.mjs),
// four: the page lanes take longer than the suites together even then, and every page more at once in the
// phase's first minutes only made each of them, and the end-to-end suite the test command runs beside
// them, slower on a machine that is busy throughout.
const cores = availableParallelism()
const stream = run({ files, concurrency: oneAtATime ? 1 : cores >= 8 ? 4 : Math.max(1, cores - 1) })
const failedCases = []
// Each file's time, the sum of its top-level suites' and cases': what durations.json keeps.
const fileMs = new Map()
const timed = (data) => {
  if (data.nesting === 0 && data.file) fileMs.set(basename(data.file), (fileMs.get(basename(data.file)) ?? 0) + (data.details?.duration_ms ?? 0))
}
stream.on('test:pass', timed)
stream.on('test:fail', timed)
stream.on('test:fail', (data) => {
  process.exitCode = 1
  // A suite fails with its cases; only the cases are named.
  if (data.details?.type !== 'suite') failedCases.push(`${data.file ? basename(data.file) : '?'}: ${data.name}`)
})
const report = stream.compose(spec)
report.pipe(process.stdout, { end: false })
report.on('end', () => {
  const times = [...fileMs].map(([file, ms]) => `suite time: ${file}: ${Math.round(ms / 1000)} s\n`)
  process.stdout.write(times.join('') + failedCases.map((name) => `failed case: ${name}\n`).join(''))
})
