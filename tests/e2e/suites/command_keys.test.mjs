// Menu shortcuts pressed with real X key events on the real program while a change is being stored: Return
// in the project settings or the cargo form and Ctrl+N at once. The change lands on the project the form was
// opened for, and Ctrl+N starts a new project every time, once the change is written; also with the program
// pinned to one core beside a busy loop. And Ctrl+S over a recovery copy that could not be read says why
// nothing is saved.
import { spawn } from 'node:child_process'
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { findWindow, run } from '../chooser.mjs'
import { check, makeHome, withProgram } from '../harness.mjs'
import { storedWorkspace } from '../frames.mjs'
import { click, noticesFrom, pageShows, until } from '../page.mjs'
import { COMMAND_WAITS } from '../../shared/save_state.mjs'

const ROUNDS = 10
// The page's notice while a command waits for the write under way.
const WAITS = COMMAND_WAITS
const NOTHING_TO_SAVE = 'Nothing was saved: the recovery copy could not be read, so there is nothing to save yet. Open another file or start a new session.'

// Page side: the open dialog titled arguments[0] has its field labelled arguments[1] focused.
const FIELD_FOCUSED = `
  const [title, label] = arguments
  const dialog = [...document.querySelectorAll('dialog[open]')].pop()
  if (!dialog || dialog.querySelector('h2')?.textContent !== title) return false
  const field = [...dialog.querySelectorAll('label')].find((l) => (l.querySelector('.field__label')?.textContent ?? l.textContent).trim() === label)?.control
  return field !== undefined && field === document.activeElement`

const FOCUSED_VALUE = 'return document.activeElement?.value ?? null'

// The stored workspace: its projects (id, name, cargo row names) and the active one.
async function stored(p) {
  const workspace = await storedWorkspace(p)
  if (workspace === null) return null
  return { active: workspace.activeId, projects: workspace.projects.map((q) => ({ id: q.id, name: q.name, rows: q.cargo.map((r) => r.name) })) }
}

const pageText = (p) => p.execute('return document.body.innerText')

// A first project, started from the start screen, with its first cargo form cancelled.
async function firstProject(p) {
  await click(p, 'Start a new project', { within: 'body', ms: 60_000 })
  await until(p, `return document.querySelectorAll('dialog[open]').length > 0`, [], 'no cargo form', 30_000)
  await click(p, 'Cancel')
  await until(p, `return document.querySelectorAll('dialog[open]').length === 0 && Boolean(document.querySelector('.planner-heading h1'))`, [], 'the first project was not shown', 30_000)
  return p.waitFor(() => stored(p), (s) => s !== null && s.projects.length === 1, 30_000, 'the first project was never stored')
}

const xdotool = (...args) => run('xdotool', args)

/**
 * One round: `open` shows the form, whose field `label` takes the typed `text`; then Return and Ctrl+N go
 * at once. The change must land on the project that was active, and a new project must start after it.
 */
async function round(p, i, { open, title, label, text, landed }) {
  const before = await p.waitFor(() => stored(p), (s) => s !== null, 30_000, 'no stored workspace')
  // Every notice of the round, kept as it appears (a notice can give way to the next one sooner than a look
  // from here comes).
  const record = await noticesFrom(p)
  await open()
  await until(p, FIELD_FOCUSED, [title, label], `round ${i}: the ${title} form did not open with "${label}" focused`, 30_000)
  await xdotool('key', '--clearmodifiers', 'ctrl+a')
  await xdotool('type', '--delay', '20', text)
  await until(p, `return document.activeElement?.value === arguments[0]`, [text], `round ${i}: the typed text did not arrive`, 30_000)
  await xdotool('key', '--delay', '0', 'Return', 'ctrl+n')
  const after = await p
    .waitFor(
      async () => ({ copy: await stored(p), open: await p.execute(`return document.querySelectorAll('dialog[open]').length`), waiting: (await pageText(p)).includes(WAITS) }),
      (s) => s.copy !== null && s.copy.projects.length > before.projects.length && s.open === 0 && !s.waiting,
      60_000,
      `round ${i}: Ctrl+N made no project`,
    )
    .catch(async (error) => {
      throw new Error(`${error.message}; notices ${JSON.stringify(await record.seen())}; focused value ${JSON.stringify(await p.execute(FOCUSED_VALUE))}`)
    })
    .then((s) => s.copy)
  const notices = await record.seen()
  check(after.projects.length === before.projects.length + 1, `round ${i}: ${after.projects.length - before.projects.length} projects started; notices ${JSON.stringify(notices)}`)
  const changed = after.projects.find((q) => q.id === before.active)
  check(landed(changed), `round ${i}: the change did not land on its project: ${JSON.stringify(changed)}; notices ${JSON.stringify(notices)}`)
  check(!before.projects.some((q) => q.id === after.active), `round ${i}: the new project is not the active one`)
  // Nothing else moved: the earlier projects keep what they had.
  for (const earlier of before.projects.filter((q) => q.id !== before.active)) {
    check(JSON.stringify(after.projects.find((q) => q.id === earlier.id)) === JSON.stringify(earlier), `round ${i}: ${earlier.name} changed too`)
  }
  return notices
}

// The forms of the rounds, for round i: the project settings (Ctrl+comma, a new name) and the cargo form of
// a project without rows ("Add first cargo", the row's name).
const SETTINGS = (p, i) => ({
  open: () => xdotool('key', '--clearmodifiers', 'ctrl+comma'),
  title: 'Project data',
  label: 'Project name',
  text: `Renamed ${i}`,
  landed: (project) => project?.name === `Renamed ${i}`,
})
const CARGO_FORM = (p, i) => ({
  open: () => click(p, 'Add first cargo', { within: 'body' }),
  title: 'Add cargo',
  label: 'Cargo name',
  text: `Row ${i}`,
  landed: (project) => project?.rows.includes(`Row ${i}`) === true,
})

// ROUNDS rounds on the form from a first project; gives in how many Ctrl+N said it waited for the write.
async function rounds(p, form) {
  await firstProject(p)
  let waited = 0
  for (let i = 0; i < ROUNDS; i++) if ((await round(p, i, form(p, i))).includes(WAITS)) waited += 1
  return waited
}

// The window takes the keys: there is no window manager under Xvfb, so it is given the focus once.
async function focusWindow() {
  await xdotool('windowfocus', '--sync', await findWindow('Stowra'))
}

// The last processor this process may use, which the pinned program and its busy loop share.
function oneCore() {
  const allowed = /Cpus_allowed_list:\s*(\S+)/.exec(readFileSync('/proc/self/status', 'utf8'))[1]
  const last = allowed.split(',').pop().split('-').pop()
  return Number(last)
}

// The program behind a script that pins it, and every process it starts, to `core`.
function pinned(binary, core) {
  const dir = mkdtempSync(join(tmpdir(), 'stowra-pinned-'))
  const wrapper = join(dir, 'stowra')
  writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c ${core} "${binary}" "$@"\n`)
  chmodSync(wrapper, 0o755)
  return { wrapper, remove: () => rmSync(dir, { recursive: true, force: true }) }
}

export const tests = [
  {
    name: 'Return in the project settings and Ctrl+N at once: each rename lands on its own project and Ctrl+N starts a new one every time',
    timeoutMs: 300_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await focusWindow()
        console.log(`Ctrl+N waited for the rename in ${await rounds(p, SETTINGS)} of ${ROUNDS} rounds`)
      }),
  },
  {
    name: 'Return in the cargo form and Ctrl+N at once: each row lands on its own project and Ctrl+N starts a new one every time',
    timeoutMs: 300_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await focusWindow()
        console.log(`Ctrl+N waited for the row in ${await rounds(p, CARGO_FORM)} of ${ROUNDS} rounds`)
      }),
  },
  {
    name: 'pinned to one core beside a busy loop, Return in the project settings and Ctrl+N at once still rename and start a project every time',
    timeoutMs: 400_000,
    run: async (binary) => {
      const core = oneCore()
      const program = pinned(binary, core)
      try {
        await withProgram(program.wrapper, async (p) => {
          await focusWindow()
          const loop = spawn('taskset', ['-c', String(core), 'sh', '-c', 'while :; do :; done'], { stdio: 'ignore' })
          try {
            const waited = await rounds(p, SETTINGS)
            // On a busy core the key mostly lands while the rename is still being written.
            console.log(`pinned to core ${core}: Ctrl+N waited for the write in ${waited} of ${ROUNDS} rounds`)
          } finally {
            loop.kill('SIGKILL')
          }
        })
      } finally {
        program.remove()
      }
    },
  },
  {
    name: 'Ctrl+S over a recovery copy that could not be read opens the file panel saying why nothing is saved, and asks for no file',
    run: async (binary) => {
      // Both slots of the store damaged on disk before the program first starts.
      const home = makeHome()
      const recovery = join(home, '.local', 'share', 'com.stowra.cargo.desktop', 'recovery')
      mkdirSync(recovery, { recursive: true, mode: 0o700 })
      for (const slot of ['slot-a.qvxr', 'slot-b.qvxr']) writeFileSync(join(recovery, slot), 'not a recovery copy', { mode: 0o600 })
      try {
        await withProgram(
          binary,
          async (p) => {
            await pageShows(p, 'The recovery copy could not be read', 30_000)
            await focusWindow()
            await xdotool('key', '--clearmodifiers', 'ctrl+s')
            await until(
              p,
              `const panel = [...document.querySelectorAll('dialog[open]')].pop()
              return panel?.querySelector('h2')?.textContent === 'Workspace file' && panel.querySelector('[role="alert"]')?.textContent.includes(arguments[0]) === true`,
              [NOTHING_TO_SAVE],
              'Ctrl+S said nothing in the file panel',
            )
            // A save asks the page's own name question before the shell's chooser: none was asked.
            const titles = await p.execute(`return [...document.querySelectorAll('dialog[open] h2')].map((h) => h.textContent)`)
            check(JSON.stringify(titles) === '["Workspace file"]', `the page asked ${JSON.stringify(titles)}`)
          },
          { home, keepHome: true },
        )
      } finally {
        rmSync(home, { recursive: true, force: true })
      }
    },
  },
]
