// The recovery copy on the real program: an edit survives a crash of the program and of its web process
// alone, a store held by another process is reported as such, and a pasted lone surrogate neither breaks
// the autosave nor survives as one.
import { spawn } from 'node:child_process'
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { check, sleep, startProgram } from '../harness.mjs'
import { READ_RECOVERY_COPY } from '../frames.mjs'
import { pressUntil } from '../../shared/save_state.mjs'
import { click, PROJECT_HEADING, SAVE_WAIT, untilSaveWaitGone, untilTrue } from '../page.mjs'

// Page side: the field whose label reads `label` (its own caption, without the hint).
const FIND_FIELD = `
  const fieldOf = (label) =>
    [...document.querySelectorAll('label')].find((l) => (l.querySelector('.field__label')?.textContent ?? l.textContent) === label)?.control`

// Page side: the input labelled `label`, typed into, as a user does.
const TYPE_INTO = `${FIND_FIELD}
  // "{LONE}" becomes half of a surrogate pair here: WebDriver's JSON could not carry one.
  const [label, typed] = arguments
  const text = typed.replace('{LONE}', String.fromCharCode(0xd800))
  const field = fieldOf(label)
  if (!field) return false
  field.focus()
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, text)
  field.dispatchEvent(new Event('input', { bubbles: true }))
  return true`

const FIELD_VALUE = `${FIND_FIELD}
  const field = fieldOf(arguments[0])
  return field ? field.value : null`

async function waitForField(program, label, accept = (v) => v !== null) {
  return program.waitFor(() => program.execute(FIELD_VALUE, [label]), accept, 20_000, `no field "${label}"`).catch(async (error) => {
    throw new Error(`${error.message}; the page shows: ${await program.execute('return document.body.innerText')}`)
  })
}

// Page side: the recovery copy once it holds `text`, 'refused' while the page shows its wait notice, else null.
const COPY_OR_REFUSAL = `
  const [text, refusal] = args
  const copy = await (async () => { ${READ_RECOVERY_COPY} })()
  if (copy.status === 'ready' && copy.envelope.includes(text)) return copy
  return document.body.innerText.includes(refusal) ? 'refused' : null`

// Opens a form, types into one field and saves, until the copy holds the text. A change that arrives while
// the previous one is still being committed is refused with the wait notice, as it is for a user; once the
// notice has gone the form is filled again.
function editUntilStored(program, { open, label, typed, save, stored }) {
  return pressUntil({
    press: async () => {
      if ((await program.execute(FIELD_VALUE, [label])) === null) await click(program, open, { prefix: true, within: 'body' })
      await waitForField(program, label)
      check(await program.execute(TYPE_INTO, [label, typed]), `could not type into "${label}"`)
      await click(program, save, { prefix: true, within: 'body' })
    },
    outcome: () => program.waitFor(() => program.executeAsync(COPY_OR_REFUSAL, [stored, SAVE_WAIT]), (v) => v !== null, 30_000, `the copy never held ${stored}`),
    recover: () => untilSaveWaitGone(program),
    refused: (n) => `the edit to ${stored} was refused ${n} times while the page saved`,
  })
}

const renameProject = (program, name) =>
  editUntilStored(program, { open: 'Project Settings', label: 'Project name', typed: name, save: 'Save', stored: name })

async function revisionOf(program) {
  return (await program.executeAsync(READ_RECOVERY_COPY)).revision
}

export const tests = [
  {
    name: 'an edit committed before a SIGKILL is back after the next start, and a lone surrogate is kept as U+FFFD',
    // Two starts and a calculation: a loaded two-core machine needs more than the default bound.
    timeoutMs: 240_000,
    run: async (binary) => {
      const home = mkdtempSync(join(tmpdir(), 'stowra-home-'))
      try {
        const first = await startProgram(binary, { home, keepHome: true })
        try {
          await click(first, 'Load demo data', { prefix: true, within: 'body' })
          await first.waitFor(() => first.execute(PROJECT_HEADING), (name) => typeof name === 'string', 20_000, 'no planner heading')
          await first.waitFor(() => first.executeAsync(READ_RECOVERY_COPY), (c) => c.status === 'ready' && c.envelope.includes('"placements"'), 60_000, 'the demo plan was never stored')
          const before = await revisionOf(first)
          await renameProject(first, 'Survives the crash')
          const copy = await editUntilStored(first, { open: 'Edit Box', label: 'Cargo name', typed: 'Pasted {LONE} box', save: 'Save changes', stored: 'Pasted \uFFFD box' })
          // Each edit is its own commit; the page's own preferences (the shown tab, say) may add an autosave.
          check(copy.revision >= before + 2, `revision ${copy.revision} after two edits from ${before}`)
          await first.crash()
        } finally {
          await first.stop()
        }
        const second = await startProgram(binary, { home, keepHome: true })
        try {
          const name = await second.waitFor(() => second.execute(PROJECT_HEADING), (v) => typeof v === 'string' && v.length > 0, 20_000, 'no planner heading')
          check(name === 'Survives the crash', `the name after the restart is ${JSON.stringify(name)}`)
          const text = await second.execute('return document.body.innerText')
          check(text.includes('Pasted \uFFFD box'), 'the cargo name after the restart is not shown')
          const before = await revisionOf(second)
          const copy = await renameProject(second, 'Saved after the restart')
          check(copy.revision > before, `revision ${copy.revision} after the restart's edit from ${before}`)
        } finally {
          await second.stop()
        }
      } finally {
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
  {
    // WebKitWebDriver ends its session with the page's process, so the reloaded view cannot be read
    // through it: the test waits for the shell to reload the page in a new web process, then reads the
    // page once more in the next start. The copy's revision shows the reloaded view stored nothing else.
    name: 'an edit committed before the web process is killed is back after the view restarts',
    // Two starts and a calculation: a loaded two-core machine needs more than the default bound.
    timeoutMs: 240_000,
    run: async (binary) => {
      const home = mkdtempSync(join(tmpdir(), 'stowra-home-'))
      try {
        const first = await startProgram(binary, { home, keepHome: true })
        let committed
        try {
          await click(first, 'Load demo data', { prefix: true, within: 'body' })
          await first.waitFor(() => first.executeAsync(READ_RECOVERY_COPY), (c) => c.status === 'ready' && c.envelope.includes('"placements"'), 60_000, 'the demo plan was never stored')
          committed = await renameProject(first, 'Survives the view')
          const before = first.webProcess()
          check(before !== undefined, 'no web process found under the program')
          process.kill(before, 'SIGKILL')
          await first.waitFor(() => first.webProcess(), (pid) => pid !== undefined && pid !== before, 20_000, 'no new web process started')
          await first.waitFor(
            () => first.log(),
            (log) => log.includes("the web view's process ended (crashed); reloading the page"),
            5_000,
            'the shell did not reload the page',
          )
          // Time for the reloaded view to read the copy and, were it to, write another. Nothing the reloaded view
          // does can be seen from here (the session ended with its process, which never goes idle while it shows
          // the plan), so a window from the reload is what shows that it writes nothing.
          await sleep(3_000)
        } finally {
          await first.stop()
        }
        const second = await startProgram(binary, { home, keepHome: true })
        try {
          const name = await second.waitFor(() => second.execute(PROJECT_HEADING), (v) => typeof v === 'string' && v.length > 0, 20_000, 'no planner heading')
          const copy = await second.executeAsync(READ_RECOVERY_COPY)
          const stored = copy.envelope?.includes('Survives the view') ? 'holds the new name' : 'lacks the new name'
          check(name === 'Survives the view', `the name after the view restarted is ${JSON.stringify(name)}; the copy (revision ${copy.revision}, ${committed.revision} before) ${stored}`)
          check(copy.revision === committed.revision, `revision ${copy.revision} after the restart, ${committed.revision} before it`)
        } finally {
          await second.stop()
        }
      } finally {
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
  {
    name: 'a recovery store held by another process gives the "held by another process" notice',
    run: async (binary) => {
      const home = mkdtempSync(join(tmpdir(), 'stowra-home-'))
      const recovery = join(home, '.local', 'share', 'com.stowra.cargo.desktop', 'recovery')
      mkdirSync(recovery, { recursive: true, mode: 0o700 })
      // Another process holding the store's lock for the whole test.
      const taken = join(home, 'lock-taken')
      const holder = spawn('flock', ['--exclusive', '--nonblock', join(recovery, 'recovery.lock'), 'sh', '-c', `touch '${taken}'; exec sleep 120`], { stdio: 'ignore' })
      try {
        await untilTrue(() => existsSync(taken) || holder.exitCode !== null, 'the lock holder did not start')
        check(holder.exitCode === null, 'the lock holder did not start')
        const program = await startProgram(binary, { home, keepHome: true })
        try {
          const notice = await program.waitFor(
            () => program.execute(`const n = document.querySelector('.recovery-notice'); return n ? n.textContent : null`),
            (text) => typeof text === 'string',
            20_000,
            'no recovery notice',
          )
          check(notice.includes('in use by another Stowra process'), `the notice reads ${notice}`)
          check(!notice.includes('password'), 'a held store must not ask for a password')
          check((await program.execute(`return document.querySelectorAll('input[type=password]').length`)) === 0, 'a password field is shown')
        } finally {
          await program.stop()
        }
      } finally {
        holder.kill('SIGKILL')
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
]
