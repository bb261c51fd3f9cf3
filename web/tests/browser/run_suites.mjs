// Runs the node:test files named on its command line in the order given, several side by side (one at
// a time with --one-at-a-time), with the spec reporter; the exit status is 1 once a case failed.
// `node --test` would sort the files by name, and the runner starts the longest first.
import { availableParallelism } from 'node:os'
import { run } from 'node:test'
import { spec } from 'node:test/reporters'

const oneAtATime = process.argv.includes('--one-at-a-time')
const files = process.argv.slice(2).filter((arg) => arg !== '--one-at-a-time')
// As many as `node --test` runs side by side.
const stream = run({ files, concurrency: oneAtATime ? 1 : Math.max(1, availableParallelism() - 1) })
stream.on('test:fail', () => {
  process.exitCode = 1
})
stream.compose(spec).pipe(process.stdout)
