// Runs every suite in tests/e2e/suites/*.test.mjs. A suite exports `tests`:
// a list of { name, run(binary) }; each test starts what it needs through the
// harness and stops it in a finally block. Prints "N passed, N failed", after a line that says how many
// cases needed a second run ("N cases ran again: …").
//
// Suite files run side by side in lanes, half as many as there are cores (at
// least one), the longest first by their times in durations.json (seconds in a run of the whole test
// command; a file not listed there starts first, as it may be long; `node runner.mjs --durations LOG`
// writes them from a run's output). A lane owns a private Xvfb display, since a suite looks for its
// program's windows (choosers, dialogs) on the whole display, and runs one
// suite file at a time, each in a process of its own; a suite's output is
// printed whole when it ends.
//
//   node runner.mjs BINARY [FILTER]   every suite whose file name contains FILTER
//   node runner.mjs --suite FILE BINARY [CASE ...]   one suite file (only the named cases, when
//                                       given), on the display in DISPLAY
//   node runner.mjs --durations LOG     durations.json from the output of a whole run
import { spawn } from 'node:child_process'
import { availableParallelism } from 'node:os'
import { readdirSync, readFileSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { inLanes, longestFirst, mergeTimes, ranAgainLine, withTimeout } from '../shared/runner_core.mjs'
import { XVFB_PID, startDisplay } from './display.mjs'
import { LANE_INDEX } from './support/busyCore.mjs'
import { stopAll } from './harness.mjs'

const TEST_TIMEOUT_MS = 120_000
const here = dirname(fileURLToPath(import.meta.url))
const suitesDir = join(here, 'suites')
const durationsFile = join(here, 'durations.json')
const SUMMARY = /^(\d+) passed, (\d+) failed$/m

// A suite file's name in the output: "editor" for editor.test.mjs.
const suiteLabel = (file) => file.replace(/\.test\.mjs$/, '')

async function runSuite(file, binary, only = []) {
  let passed = 0
  let failed = 0
  const suite = await import(pathToFileURL(join(suitesDir, file)).href)
  for (const test of suite.tests) {
    if (only.length > 0 && !only.includes(test.name)) continue
    const name = `${suiteLabel(file)}: ${test.name}`
    const started = Date.now()
    try {
      const ms = test.timeoutMs ?? TEST_TIMEOUT_MS
      await withTimeout(test.run(binary), ms, `${name} timed out after ${ms} ms`)
      passed++
      console.log(`ok   ${name} (${Date.now() - started} ms)`)
    } catch (error) {
      failed++
      console.log(`FAIL ${name}\n     ${String(error?.stack ?? error).split('\n').join('\n     ')}`)
    }
  }
  await stopAll()
  console.log(`${passed} passed, ${failed} failed`)
  return failed === 0 ? 0 : 1
}

async function runSuiteProcess(file, binary, lane, only = []) {
  const screen = await usableDisplay(lane)
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [fileURLToPath(import.meta.url), '--suite', file, binary, ...only], {
      env: { ...process.env, DISPLAY: screen.display, [XVFB_PID]: String(screen.pid), [LANE_INDEX]: String(lane.index) },
      stdio: ['ignore', 'pipe', 'pipe'],
    })
    const output = []
    child.stdout.on('data', (chunk) => output.push(chunk))
    child.stderr.on('data', (chunk) => output.push(chunk))
    child.on('close', (code) => resolve({ code, output: Buffer.concat(output).toString() }))
  })
}

// A lane's display, made again when it no longer answers: a display that died is the harness's fault,
// said as such with what was seen of it, and the next file gets a display of its own rather than a case
// that cannot start its program.
async function usableDisplay(lane) {
  if (lane.screen?.alive()) return lane.screen
  if (lane.screen) {
    console.log(`HARNESS: the lane's display no longer answers (${lane.screen.state()}); the lane starts a new one`)
    await lane.screen.stop()
  }
  lane.screen = await startDisplay()
  return lane.screen
}
// Each lane is numbered, so that a case that loads a core of its own takes another lane's than a case
// running beside it (support/busyCore.mjs).
let lanesOpened = 0
const openLane = async () => ({ screen: null, index: lanesOpened++ })
const closeLane = async (lane) => lane.screen?.stop()

async function runAll(binary, filter) {
  const files = readdirSync(suitesDir).filter((f) => f.endsWith('.test.mjs') && (!filter || f.includes(filter)))
  const durations = JSON.parse(readFileSync(durationsFile, 'utf8'))
  const queue = longestFirst(files, (f) => durations[f], (a, b) => a.localeCompare(b))
  let passed = 0
  let failed = 0
  // A case that failed while the others ran beside it is run once more, alone, and its count is
  // that of this run: the lanes share the machine's cores, and a few cases wait on the program's
  // own saves and calculations. The first failure stays in the output above.
  const again = []
  await inLanes(
    queue,
    Math.floor(availableParallelism() / 2),
    async (file, lane) => {
      const { code, output } = await runSuiteProcess(file, binary, lane)
      // The suite's own summary closes its output; the counts go into the run's summary below.
      const counts = SUMMARY.exec(output)
      process.stdout.write(output.replace(SUMMARY, '').trimEnd() + '\n')
      if (counts && code === 0 && Number(counts[2]) === 0) {
        passed += Number(counts[1])
      } else {
        // The cases that passed count; the failed ones run again. A suite that ended before its
        // summary runs again whole.
        const failedCases = counts ? failedCaseNames(file, output) : []
        if (counts && failedCases.length > 0) passed += Number(counts[1])
        again.push({ file, only: failedCases })
      }
    },
    { open: openLane, close: closeLane },
  )
  // Every case that needed a second run is named in the closing lines, like a failure, though the run passes.
  const named = again.map(({ file, only }) => (only.length > 0 ? only.map((name) => `${suiteLabel(file)}: ${name}`) : [`${file} (the whole suite)`])).flat()
  if (again.length > 0) {
    console.log(`== running again, one at a time: ${named.join('; ')}`)
    const lane = await openLane()
    try {
      for (const { file, only } of again) {
        let { code, output } = await runSuiteProcess(file, binary, lane, only)
        // The lone run can still share the machine with the browser suites of the test command; a
        // case that fails it gets one more lone run, whose count is the one that counts.
        if (code !== 0) {
          process.stdout.write(output.replace(SUMMARY, '').trimEnd() + '\n')
          const counts = SUMMARY.exec(output)
          const still = counts ? failedCaseNames(file, output) : []
          // The cases that passed this time count; only the failed ones run once more.
          if (still.length > 0) passed += Number(counts[1])
          const retried = still.length > 0 ? still : only
          console.log(`== running ${retried.length > 0 ? retried.map((name) => `${file}: ${name}`).join('; ') : file} once more`)
          ;({ code, output } = await runSuiteProcess(file, binary, lane, retried))
        }
        const counts = SUMMARY.exec(output)
        process.stdout.write(output.replace(SUMMARY, '').trimEnd() + '\n')
        if (counts) {
          passed += Number(counts[1])
          failed += Number(counts[2])
        }
        if (!counts || (code !== 0 && Number(counts[2]) === 0)) {
          failed++
          console.log(`FAIL ${file}: the suite ended with status ${code} before its summary`)
        }
      }
    } finally {
      await closeLane(lane)
    }
  }
  console.log(ranAgainLine(named))
  console.log(`${passed} passed, ${failed} failed`)
  return failed === 0 && passed > 0 ? 0 : 1
}

// The names of the cases of `file` that the suite's output reports as failed.
function failedCaseNames(file, output) {
  const prefix = `FAIL ${suiteLabel(file)}: `
  return output.split('\n').filter((line) => line.startsWith(prefix)).map((line) => line.slice(prefix.length))
}

// Each suite file's time in seconds, the sum of its cases' in the "ok"/"FAIL" lines of a run's output;
// a file the output does not hold keeps its time, and one no longer there is dropped.
function writeDurations(log) {
  const times = JSON.parse(readFileSync(durationsFile, 'utf8'))
  const files = new Set(readdirSync(suitesDir).filter((f) => f.endsWith('.test.mjs')))
  const measured = new Map()
  // The whole test command's output holds the browser phase's lines too, in the same form: only the
  // end-to-end phase's part counts.
  const text = readFileSync(log, 'utf8')
  const phase = /^== end-to-end tests:.*$/m.exec(text)
  const own = phase ? text.slice(phase.index).split(/^== (?:fuzz tests|program build|page tests|browser tests|test build|native tests|phase times)\b/m)[0] : text
  for (const [, label, ms] of own.matchAll(/^(?:ok|FAIL) +(\w+): .* \((\d+) ms\)$/gm)) {
    measured.set(`${label}.test.mjs`, (measured.get(`${label}.test.mjs`) ?? 0) + Number(ms))
  }
  writeFileSync(durationsFile, `${JSON.stringify(mergeTimes(times, measured, files), null, 2)}\n`)
}

const args = process.argv.slice(2)
if (args[0] === '--durations') {
  writeDurations(args[1])
} else if (args[0] === '--suite') {
  process.exit(await runSuite(args[1], args[2], args.slice(3)))
} else {
  process.exit(await runAll(args[0], args[1] ?? ''))
}
