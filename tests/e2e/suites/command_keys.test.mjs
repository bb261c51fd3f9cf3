// Menu shortcuts pressed with real X key events on the real program while a change is being stored: Return
// in the project settings or the cargo form and Ctrl+N at once. The change lands on the project the form was
// opened for, and Ctrl+N starts a new project every time, once the change is written; also with the program
// pinned to one core beside a busy loop, and with Ctrl+N pressed twice, whose second press makes a project or
// says why not. Return in the project settings and Ctrl+Z at once undo the rename the dialog saved, or say
// why not. And Ctrl+S over a recovery copy that could not be read says why nothing is saved.
import { spawn } from 'node:child_process'
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { findWindow, run } from '../chooser.mjs'
import { check, makeHome, withProgram } from '../harness.mjs'
import { storedWorkspace } from '../frames.mjs'
import { click, noticesFrom, pageShows, until, untilCopyStored } from '../page.mjs'
import { COMMAND_WAITS } from '../../shared/save_state.mjs'
import { loadedCore } from '../support/busyCore.mjs'

const ROUNDS = 10
// The page's notice while a command waits for the write under way.
const WAITS = COMMAND_WAITS
// The settings dialog's own notice once its change is stored.
const PROJECT_UPDATED = 'Project data updated'
// The second press of a command that waits, or whose change is still being written.
const PRESSED_TWICE = '“New project” was already pressed and runs once: the repeated press was skipped.'
const UNDO_WAITS = 'Saving is in progress. “Undo” will run as soon as it finishes.'
// What the page says when a pressed Undo does not run.
const UNDO_NOT_RUN = [
  '“Undo” was not run: the change could not be saved.',
  '“Undo” was not run: close the dialog first.',
  '“Undo” is not available right now.',
  'Wait for saving to finish, then try the change again.',
]
const NOTHING_TO_SAVE = 'Nothing was saved: the recovery copy could not be read, so there is nothing to save yet. Open another file or start a new session.'

// Page side: the open dialog titled arguments[0] has its field labelled arguments[1] focused.
const FIELD_FOCUSED = `
  const [title, label] = arguments
  const dialog = [...document.querySelectorAll('dialog[open]')].pop()
  if (!dialog || dialog.querySelector('h2')?.textContent !== title) return false
  const field = [...dialog.querySelectorAll('label')].find((l) => (l.querySelector('.field__label')?.textContent ?? l.textContent).trim() === label)?.control
  return field !== undefined && field === document.activeElement`

const FOCUSED_VALUE = 'return document.activeElement?.value ?? null'

// Page side: the keys and the form submission in the order the page got them, each key with the page's clock
// and the key's own time (when it was pressed), where it went, how many dialogs were open, whether it was
// taken and the notice shown, as it came and once the page had handled it; told when a round fails.
const KEEP_KEYS = `
  window.__keys = []
  const look = (e, when) => [Math.round(performance.now()), Math.round(e.timeStamp), when, (e.ctrlKey ? 'ctrl+' : '') + e.key, e.target?.tagName, document.querySelectorAll('dialog[open]').length, e.defaultPrevented, document.querySelector('[data-testid="notice"]')?.textContent ?? ''].join(':')
  window.addEventListener('keydown', (e) => window.__keys.push(look(e, 'down')), true)
  window.addEventListener('keydown', (e) => window.__keys.push(look(e, 'handled')), false)
  document.addEventListener('submit', () => window.__keys.push('submit'), true)
  return true`

// The stored workspace: its projects (id, name, cargo row names) and the active one.
async function stored(p) {
  const workspace = await storedWorkspace(p)
  if (workspace === null) return null
  return { active: workspace.activeId, projects: workspace.projects.map((q) => ({ id: q.id, name: q.name, rows: q.cargo.map((r) => r.name) })) }
}

const pageText = (p) => p.execute('return document.body.innerText')

// A round starts with no notice shown: one left from the round before would be kept as this round's, and the
// same text again would not show anew. Closed through its own button; gives the record of the round's notices,
// kept as they appear (a notice can give way to the next one sooner than a look from here comes).
async function clearNotices(p) {
  await p.execute(`document.querySelector('[data-testid="notice"] button')?.click(); return true`)
  await until(p, `return document.querySelector('[data-testid="notice"]') === null`, [], 'the notice did not close', 30_000)
  return noticesFrom(p)
}

// A first project, started from the start screen, with its first cargo form cancelled.
async function firstProject(p) {
  await click(p, 'Start a new project', { within: 'body', ms: 60_000 })
  await until(p, `return document.querySelectorAll('dialog[open]').length > 0`, [], 'no cargo form', 30_000)
  await click(p, 'Cancel')
  await until(p, `return document.querySelectorAll('dialog[open]').length === 0 && Boolean(document.querySelector('.planner-heading h1'))`, [], 'the first project was not shown', 30_000)
  return p.waitFor(() => stored(p), (s) => s !== null && s.projects.length === 1, 30_000, 'the first project was never stored')
}

const xdotool = (...args) => run('xdotool', args)

/** Opens the form with `open` and types `text` into its field `label`, focused; the keys of the round come next. */
async function typeIntoForm(p, i, { open, title, label, text }) {
  await open()
  await until(p, FIELD_FOCUSED, [title, label], `round ${i}: the ${title} form did not open with "${label}" focused`, 30_000)
  await xdotool('key', '--clearmodifiers', 'ctrl+a')
  await xdotool('type', '--delay', '20', text)
  await until(p, `return document.activeElement?.value === arguments[0]`, [text], `round ${i}: the typed text did not arrive`, 30_000)
}

/**
 * One round: `open` shows the form, whose field `label` takes the typed `text`; then Return and Ctrl+N go
 * at once (Ctrl+N `presses` times). The change must land on the project that was active, and a new project
 * must start after it; a second press makes another project or says why not.
 */
async function round(p, i, { open, title, label, text, landed }, presses = 1) {
  const before = await p.waitFor(() => stored(p), (s) => s !== null, 30_000, 'no stored workspace')
  const record = await clearNotices(p)
  await typeIntoForm(p, i, { open, title, label, text })
  await p.execute('window.__keys = []; return true')
  await xdotool('key', '--delay', '0', 'Return', ...Array(presses).fill('ctrl+n'))
  const settled = await p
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
  // A second press that runs does so once the first one's project is written: the copy comes to rest first.
  const after = presses === 1 ? settled : (await untilCopyStored(p), await stored(p))
  const notices = await record.seen()
  const added = after.projects.length - before.projects.length
  if (presses === 1) check(added === 1, `round ${i}: ${added} projects started; notices ${JSON.stringify(notices)}`)
  else {
    // Every press made a project or was refused with a word. When the first press waited for the rename (its
    // notice came before the dialog's), the second is that press repeated and is always refused; a first press
    // that ran at once leaves the second to wait for its project and make one of its own.
    const refused = notices.includes(PRESSED_TWICE) ? 1 : 0
    const keys = await p.execute('return window.__keys')
    check(added + refused === presses, `round ${i}: ${added} projects for ${presses} presses, ${refused} refused; notices ${JSON.stringify(notices)}; keys ${JSON.stringify(keys)}`)
    const firstWaited = notices.slice(0, Math.max(0, notices.indexOf(PROJECT_UPDATED))).includes(WAITS)
    // On a loaded machine the second press can reach the page only after the rename was written and the
    // waiting press ran (the page's record of its key shows the rename's notice already): that press waits
    // for nothing and makes a project of its own.
    const second = keys.filter((k) => k.includes(':down:ctrl+n:'))[1] ?? ''
    const secondAfterRun = second.endsWith(`:${PROJECT_UPDATED}`)
    check(!firstWaited || secondAfterRun || (added === 1 && refused === 1), `round ${i}: the second press behind a waiting one made ${added} projects; notices ${JSON.stringify(notices)}; keys ${JSON.stringify(keys)}`)
  }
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
async function rounds(p, form, presses = 1) {
  await firstProject(p)
  await p.execute(KEEP_KEYS)
  let waited = 0
  for (let i = 0; i < ROUNDS; i++) if ((await round(p, i, form(p, i), presses)).includes(WAITS)) waited += 1
  return waited
}

/**
 * One round of Return and Ctrl+Z at once in the project settings: the rename the dialog saved is undone, so
 * the stored name is the one before the round, or a notice says why Undo did not run. Gives whether Undo
 * waited for the rename to be written.
 */
async function undoRound(p, i) {
  const before = await p.waitFor(() => stored(p), (s) => s !== null, 30_000, 'no stored workspace')
  const name = before.projects.find((q) => q.id === before.active).name
  const record = await clearNotices(p)
  await typeIntoForm(p, i, SETTINGS(p, i))
  await p.execute('window.__keys = []; return true')
  await xdotool('key', '--delay', '0', 'Return', 'ctrl+z')
  const end = await p
    .waitFor(
      async () => ({
        copy: await stored(p),
        open: await p.execute(`return document.querySelectorAll('dialog[open]').length`),
        waiting: (await pageText(p)).includes(UNDO_WAITS),
        notices: await record.seen(),
      }),
      (s) =>
        s.copy !== null &&
        s.open === 0 &&
        !s.waiting &&
        (s.copy.projects.find((q) => q.id === before.active)?.name === name || s.notices.some((n) => UNDO_NOT_RUN.includes(n))),
      60_000,
      `round ${i}: the rename was neither undone nor a word said why`,
    )
    .catch(async (error) => {
      throw new Error(`${error.message}; stored ${JSON.stringify(await stored(p))}; notices ${JSON.stringify(await record.seen())}; keys ${JSON.stringify(await p.execute('return window.__keys'))}`)
    })
  const said = end.notices.filter((n) => UNDO_NOT_RUN.includes(n))
  if (said.length > 0) console.log(`round ${i}: Undo did not run, said ${JSON.stringify(said)}`)
  check(end.copy.projects.length === before.projects.length, `round ${i}: the projects changed: ${JSON.stringify(end.copy.projects)}`)
  return end.notices.includes(UNDO_WAITS)
}

// The window takes the keys: there is no window manager under Xvfb, so it is given the focus once.
async function focusWindow() {
  await xdotool('windowfocus', '--sync', await findWindow('Stowra'))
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
    name: 'Return in the project settings and Ctrl+N pressed twice at once: each press makes a project or is refused with a word, and never one behind a waiting press',
    timeoutMs: 300_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await focusWindow()
        console.log(`Ctrl+N waited for the rename in ${await rounds(p, SETTINGS, 2)} of ${ROUNDS} rounds`)
      }),
  },
  {
    name: 'Return in the project settings and Ctrl+Z at once: each rename the dialog saved is undone, or a notice says why not',
    timeoutMs: 300_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await focusWindow()
        await firstProject(p)
        await p.execute(KEEP_KEYS)
        let waited = 0
        for (let i = 0; i < ROUNDS; i++) if (await undoRound(p, i)) waited += 1
        console.log(`Ctrl+Z waited for the rename in ${waited} of ${ROUNDS} rounds`)
      }),
  },
  {
    name: 'pinned to one core beside a busy loop, Return in the project settings and Ctrl+N at once still rename and start a project every time',
    timeoutMs: 400_000,
    run: async (binary) => {
      const core = loadedCore()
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
