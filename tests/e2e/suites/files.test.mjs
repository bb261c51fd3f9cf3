// The file commands with the real GTK file chooser: the page asks for a new
// workspace file, the chooser opens over "main" (transient for it), the user
// types a name without the extension and confirms; saving onto that file
// again asks before replacing.
import { spawn } from 'node:child_process'
import { existsSync, mkdirSync, readdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { answerChooser, fieldHolds, findWindow, keys, run, visibleWindows } from '../chooser.mjs'
import { FRAME_CODEC } from '../frames.mjs'
import { check, withHome, withProgram } from '../harness.mjs'

const RECORD = {
  format: 'vessora-workspace-file',
  schemaVersion: 1,
  includesSecrets: false,
  encryption: null,
  data: { format: 'vessora-workspace', note: 'e2e' },
}
const ENVELOPE = JSON.stringify(RECORD)

// Starts file_save to a new file in the page without waiting for it: the
// answer comes only after the chooser is answered. `padding` characters are
// added to the note in the page, for a large workspace that does not travel
// through WebDriver.
function startSaveAs(p, suggestedName, padding = 0) {
  return p.execute(
    `${FRAME_CODEC}
     const record = arguments[1]
     record.data.note += 'x'.repeat(arguments[2])
     const frame = encodeFrame({
       target: { kind: 'new', suggestedName: arguments[0], accept: { description: 'Stowra workspace', extensions: ['stowra'] } },
       content: { kind: 'text', mediaType: 'application/json' } }, JSON.stringify(record))
     window.__fileSave = null
     window.__STOWRA_HOST__.invoke('file_save', frame).then(
       (reply) => { window.__fileSave = reply },
       (error) => { window.__fileSave = { thrown: String(error) } })
     return true`,
    [suggestedName, RECORD, padding],
  )
}

function saveResult(p) {
  return p.waitFor(() => p.execute('return window.__fileSave'), (r) => r !== null, 20_000, 'file_save did not answer')
}

// Starts file_open of a workspace and, once the chooser is answered, file_read of the opened handle:
// window.__fileOpen receives the open reply, the read reply's head and its text.
const START_OPEN_AND_READ = `
  const host = window.__STOWRA_HOST__
  const maxBytes = 78643200
  window.__fileOpen = null
  host.invoke('file_open', { input: { purpose: 'workspace', accept: [{ description: 'Stowra workspace', extensions: ['stowra'] }], maxBytes } })
    .then(async (opened) => {
      if (!opened.ok) return { opened }
      const reply = new Uint8Array(await host.invoke('file_read', { input: { ref: opened.value.ref, maxBytes, expectedDigest: opened.value.digest } }))
      const length = new DataView(reply.buffer).getUint32(0, true)
      const head = JSON.parse(new TextDecoder().decode(reply.subarray(4, 4 + length)))
      return { opened, head, text: new TextDecoder().decode(reply.subarray(4 + length)) }
    })
    .then((result) => { window.__fileOpen = result }, (error) => { window.__fileOpen = { thrown: String(error) } })
  return true`

// The writer's temporary files: a hidden name of 16 lowercase hexadecimal characters.
const TEMPORARY = /^\.qvx-[0-9a-f]{16}\.tmp$/
const temporariesIn = (folder) => readdirSync(folder).filter((name) => TEMPORARY.test(name))

export const tests = [
  {
    name: 'Save As goes through the GTK chooser and appends the extension; a second save asks to replace',
    run: (binary) =>
      withProgram(binary, async (p) => {
        const folder = join(p.home, 'chosen')
        mkdirSync(folder)
        const typed = join(folder, 'E2E plan')

        await startSaveAs(p, 'E2E plan')
        const chooser = await findWindow('Save')
        const main = await findWindow('Stowra')
        const { stdout: transient } = await run('xprop', ['-id', chooser, 'WM_TRANSIENT_FOR'])
        check(Number(transient.trim().split('#').pop()) === Number(main), `the chooser is not over "main": ${transient}`)
        // The suggested name is preselected; typing a full path replaces it.
        await keys(chooser, 'key', '--clearmodifiers', 'ctrl+a')
        await run('xdotool', ['type', '--delay', '20', typed])
        check(await fieldHolds(typed, 20_000), `the chooser's name field never held ${typed}`)
        await run('xdotool', ['key', 'Return'])
        const first = await saveResult(p)
        check(first.ok === true, `first save: ${JSON.stringify(first)}`)
        check(first.value.replaced === false, 'a new file counts as not replaced')
        check(first.value.descriptor.displayName === 'E2E plan.stowra', `name ${first.value.descriptor.displayName}`)
        check(readFileSync(`${typed}.stowra`, 'utf8') === ENVELOPE, 'the workspace text was written')

        // The same file again: the chooser's own overwrite confirmation
        // appears and is accepted.
        await startSaveAs(p, 'E2E plan')
        const again = await findWindow('Save')
        await keys(again, 'key', '--clearmodifiers', 'ctrl+a')
        await run('xdotool', ['type', '--delay', '20', `${typed}.stowra`])
        check(await fieldHolds(`${typed}.stowra`, 20_000), `the chooser's name field never held ${typed}.stowra`)
        const before = new Set(await visibleWindows())
        await run('xdotool', ['key', 'Return'])
        // The confirmation is a new, untitled window over the chooser.
        const confirmation = await p.waitFor(
          async () => (await visibleWindows()).filter((id) => !before.has(id)).sort((a, b) => a - b)[0],
          (id) => id !== undefined,
          10_000,
          'no overwrite confirmation appeared',
        )
        check(!existsSync(join(folder, '.qvx-')) && readFileSync(`${typed}.stowra`, 'utf8') === ENVELOPE,
          'nothing is written before the user confirms')
        await keys(confirmation, 'key', 'alt+r')  // "_Replace"
        const second = await saveResult(p)
        check(second.ok === true, `second save: ${JSON.stringify(second)}`)
        check(second.value.replaced === true, 'saving onto the chosen file counts as replaced')
        check(!existsSync(`${typed}.stowra.stowra`), 'no second extension')
      }),
  },
]

// Starts file_save over the workspace file behind `ref` (a save in place, as Ctrl+S does for a bound file)
// without waiting for it; `padding` characters are added to the note in the page.
function startSaveInPlace(p, ref, expectedDigest, padding) {
  return p.execute(
    `${FRAME_CODEC}
     const record = arguments[2]
     record.data.note += 'x'.repeat(arguments[3])
     const frame = encodeFrame({ target: { kind: 'existing', ref: arguments[0], expectedDigest: arguments[1] },
       content: { kind: 'text', mediaType: 'application/json' } }, JSON.stringify(record))
     window.__fileSave = null
     window.__STOWRA_HOST__.invoke('file_save', frame).then(
       (reply) => { window.__fileSave = reply },
       (error) => { window.__fileSave = { thrown: String(error) } })
     return true`,
    [ref, expectedDigest, RECORD, padding],
  )
}

// Kills the processes given after the folder the moment a file of the folder that has no name is first
// written: the writer's temporary file, written unnamed, which inotify reports as "#" and its inode number.
// inotifywait, blocked on the folder's events, wakes with the one it waits for, where the suite's event loop
// and a look in /proc would leave a busy machine's writer the time to finish. Prints "ready" once it watches
// (inotifywait's own word for it comes on the same pipe), "killed" once it has killed.
const KILL_ON_UNNAMED_WRITE = `folder=$1; shift
inotifywait -m -e modify --format %f "$folder" 2>&1 | while IFS= read -r name; do
  case $name in
    'Watches established.') echo ready ;;
    '#'*) kill -KILL "$@"; echo killed; exit 0 ;;
  esac
done`

// Runs `startWrite(p)`, a write of 64 MiB into `folder`, and kills the program the moment the content starts
// to reach the writer's unnamed temporary file, long before it is written and flushed.
async function killDuringWrite(binary, home, folder, startWrite) {
  await withProgram(
    binary,
    async (p) => {
      const pids = p.programPids()
      check(pids.length > 0, 'the program is not running')
      // A group of its own, so that the watcher goes with the shell however the case ends.
      const killer = spawn('sh', ['-c', KILL_ON_UNNAMED_WRITE, 'sh', folder, ...pids.map(String)], { stdio: ['ignore', 'pipe', 'inherit'], detached: true })
      let said = ''
      killer.stdout.on('data', (d) => (said += d))
      try {
        await p.waitFor(() => said, (text) => text.includes('ready') || killer.exitCode !== null, 20_000, 'the killer never watched the folder')
        check(said.includes('ready'), 'the killer could not watch the folder')
        await startWrite(p)
        await p.waitFor(() => said, (text) => text.includes('killed'), 60_000, 'no unnamed temporary file was written')
        await p.waitFor(async () => p.programPids().length, (n) => n === 0, 10_000, 'the program outlived its kill')
      } finally {
        try {
          process.kill(-killer.pid, 'SIGKILL')
        } catch {
          // The group has ended already.
        }
      }
    },
    { home, keepHome: true },
  )
}

// Kills a save of 64 MiB to the new file `target`; the killed save leaves nothing in its folder.
async function killDuringSave(binary, home, target) {
  const folder = join(target, '..')
  await killDuringWrite(binary, home, folder, async (p) => {
    await startSaveAs(p, 'Large plan', 64 << 20)
    await answerChooser('Save', target)
  })
  check(!existsSync(target), 'the killed save never put a partial file in place')
  check(temporariesIn(folder).length === 0, `the killed save left ${JSON.stringify(readdirSync(folder))}`)
}

// A temporary file as a killed save of an earlier release left it, an hour ago, with no lock: a file changed
// within the last ten minutes is kept even without a lock holder (its writer may be such a release), so it
// stands as a later day's start finds it.
function leaveEarlierLeftover(folder) {
  const leftover = join(folder, '.qvx-00112233445566aa.tmp')
  writeFileSync(leftover, 'x'.repeat(1 << 20), { mode: 0o600 })
  const hourAgo = Date.now() / 1000 - 3600
  utimesSync(leftover, hourAgo, hourAgo)
}

tests.push({
  name: 'a save killed while it writes leaves nothing in the folder; the next save into it removes an earlier release\'s leftover',
  timeoutMs: 240_000,
  run: (binary) =>
    withHome(async (home) => {
      const folder = join(home, 'chosen')
      mkdirSync(folder)
      await killDuringSave(binary, home, join(folder, 'Large plan.stowra'))
      leaveEarlierLeftover(folder)

      await withProgram(
        binary,
        async (p) => {
          const saved = join(folder, 'After the crash.stowra')
          await startSaveAs(p, 'After the crash')
          await answerChooser('Save', saved)
          const reply = await saveResult(p)
          check(reply.ok === true, `save after the crash: ${JSON.stringify(reply)}`)
          check(temporariesIn(folder).length === 0, `left in the folder: ${JSON.stringify(readdirSync(folder))}`)

          await p.execute(START_OPEN_AND_READ)
          await answerChooser('Open', saved)
          const opened = await p.waitFor(() => p.execute('return window.__fileOpen'), (r) => r !== null, 20_000, 'the saved file did not open')
          check(opened.opened?.ok === true && opened.head?.ok === true, `open and read: ${JSON.stringify(opened).slice(0, 400)}`)
          check(opened.text === ENVELOPE, 'the saved file holds what was saved')
        },
        { home, keepHome: true },
      )
    }),
})

tests.push({
  name: 'a save in place killed while it writes leaves the file whole and, after the next start, nothing beside it',
  timeoutMs: 240_000,
  run: (binary) =>
    withHome(async (home) => {
      const folder = join(home, 'plans')
      mkdirSync(folder)
      const plan = join(folder, 'Plan.stowra')
      const before = JSON.stringify({ ...RECORD, data: { ...RECORD.data, note: 'before' } })
      writeFileSync(plan, before)
      await killDuringWrite(binary, home, folder, async (p) => {
        await p.execute(START_OPEN_AND_READ)
        await answerChooser('Open', plan)
        const opened = await p.waitFor(() => p.execute('return window.__fileOpen'), (r) => r !== null, 20_000, 'the plan did not open')
        check(opened.opened?.ok === true && opened.text === before, `open and read: ${JSON.stringify(opened).slice(0, 400)}`)
        await startSaveInPlace(p, opened.opened.value.ref, opened.opened.value.digest, 64 << 20)
      })
      // The kill came while the content was written, so the file is the one the user had; on a machine busy
      // enough to delay the kill past the rename it is the new one, but never a mixture.
      const after = readFileSync(plan, 'utf8')
      const saved = JSON.stringify({ ...RECORD, data: { ...RECORD.data, note: RECORD.data.note + 'x'.repeat(64 << 20) } })
      check(after === before || after === saved, `the killed save left a file of ${after.length} characters`)
      if (after !== before) console.log('      the kill came after the rename')

      await withProgram(
        binary,
        async (p) => {
          await p.waitFor(() => readdirSync(folder), (names) => names.length === 1, 10_000, `left beside the file: ${JSON.stringify(readdirSync(folder))}`)
          check(readFileSync(plan, 'utf8') === after, 'the next start changed the file')
        },
        { home, keepHome: true },
      )
    }),
})

tests.push({
  name: 'an earlier release\'s leftover beside a killed save goes once a restart opens a file of that folder',
  timeoutMs: 240_000,
  run: (binary) =>
    withHome(async (home) => {
      const folder = join(home, 'plans')
      mkdirSync(folder)
      const plan = join(folder, 'Plan.stowra')
      writeFileSync(plan, ENVELOPE)
      await killDuringSave(binary, home, join(folder, 'Large plan.stowra'))
      leaveEarlierLeftover(folder)

      // The user starts the program on the plan beside the leftover and never saves into the folder again.
      await withProgram(
        binary,
        async (p) => {
          await p.waitFor(() => temporariesIn(folder).length, (n) => n === 0, 30_000, `the leftover stayed: ${JSON.stringify(readdirSync(folder))}`)
          check(readFileSync(plan, 'utf8') === ENVELOPE, 'the opened file is untouched')
        },
        { home, keepHome: true, args: [plan] },
      )
    }),
})
