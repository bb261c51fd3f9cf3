// Runs the node:test files named on its command line in the order given, several side by side (one at
// a time with --one-at-a-time), with the spec reporter; the exit status is 1 once a case failed.
// `node --test` would sort the files by name, and the runner starts the longest first. Each failed case
// is named once more after the report, on a line of its own ("failed case: FILE: NAME"), which the
// runner reads to say which cases ran again.
import { availableParallelism } from 'node:os'
import { basename } from 'node:path'
import { run } from 'node:test'
import { spec } from 'node:test/reporters'

const oneAtATime = process.argv.includes('--one-at-a-time')
const files = process.argv.slice(2).filter((arg) => arg !== '--one-at-a-time')
// As many as `node --test` runs side by side.
const stream = run({ files, concurrency: oneAtATime ? 1 : Math.max(1, availableParallelism() - 1) })
const failedCases = []
stream.on('test:fail', (data) => {
  process.exitCode = 1
  // A suite fails with its cases; only the cases are named.
  if (data.details?.type !== 'suite') failedCases.push(`${data.file ? basename(data.file) : '?'}: ${data.name}`)
})
const report = stream.compose(spec)
report.pipe(process.stdout, { end: false })
report.on('end', () => process.stdout.write(failedCases.map((name) => `failed case: ${name}\n`).join('')))
