// The memory the 3D editor leaves behind in the real program: the demo opened, the editor opened on its
// plan and closed ten times, and the web process's resident set (RSS, /proc VmRSS of the WebKitWebProcess
// under the program; its PSS beside it) read after the first close, after the tenth, and a minute after
// the tenth. Prints one JSON line on stdout.
import { sleep, startProgram } from '../../tests/e2e/harness.mjs'
import { click, clickUntil, pageShows, until } from '../../tests/e2e/page.mjs'
import { webProcessMemory } from '../../tests/e2e/support/webProcess.mjs'

const ROUNDS = 10
// After each close the page gets a moment to run its teardown and the engine to collect, as a user's
// next click would give it; the last reading waits the full minute.
const SETTLE_MS = 3_000
const LATER_MS = 60_000
const EDITOR = '[aria-label="3D editor"]'
const mib = (bytes) => (bytes === null ? 'n/a' : `${Math.round(bytes / 1048576)} MiB`)

function read(program, what) {
  const memory = webProcessMemory(program)
  if (!memory) throw new Error(`the web process's memory could not be read ${what}`)
  console.error(`${what}: RSS ${mib(memory.rssBytes)}, PSS ${mib(memory.pssBytes)}`)
  return memory
}

const program = await startProgram(process.argv[2])
try {
  await pageShows(program, 'Where shall we start loading?', 60_000)
  await click(program, 'Load demo data', { prefix: true, within: 'body' })
  await pageShows(program, 'Placed 30 of 30 cargo units in 1 transport unit.', 60_000)
  await click(program, 'Full mode', { within: 'body' })
  const opened = read(program, 'before the first open')
  const readings = []
  for (let round = 1; round <= ROUNDS; round++) {
    await clickUntil(
      program,
      '3D editor',
      { within: '.plan-card__header-actions' },
      `return document.querySelector(arguments[0] + ' canvas') !== null`,
      [EDITOR],
      `the editor never opened in round ${round}`,
      90_000,
    )
    // The scene has drawn once it names what the pointer would do there.
    await until(program, `return document.querySelector(arguments[0] + ' .editor-panel__view-status') !== null`, [EDITOR], `the editor's scene never showed in round ${round}`, 60_000)
    await sleep(1_000)
    await click(program, 'Close 3D editor', { within: EDITOR })
    await until(program, `return document.querySelector(arguments[0]) === null`, [EDITOR], `the editor never closed in round ${round}`, 60_000)
    await sleep(SETTLE_MS)
    readings.push(read(program, `after close ${round}`))
  }
  await sleep(LATER_MS)
  const later = read(program, 'a minute after the last close')
  console.log(
    JSON.stringify({
      editorMemoryMeasure: 'RSS of the WebKitWebProcess',
      editorMemoryBeforeFirstOpenBytes: opened.rssBytes,
      editorMemoryAfterFirstCloseBytes: readings[0].rssBytes,
      editorMemoryAfterTenthCloseBytes: readings[ROUNDS - 1].rssBytes,
      editorMemoryMinuteAfterTenthBytes: later.rssBytes,
      editorMemoryGrowthBytes: later.rssBytes - readings[0].rssBytes,
      editorMemoryPssAfterFirstCloseBytes: readings[0].pssBytes,
      editorMemoryPssMinuteAfterTenthBytes: later.pssBytes,
      editorMemoryRounds: ROUNDS,
    }),
  )
} finally {
  await program.stop()
}
