// The GTK file chooser as the X server shows it: there is no window manager under Xvfb, so windows are
// found by title and keys are sent to them with xdotool.
import { execFile } from 'node:child_process'
import { promisify } from 'node:util'
import { sleep } from './harness.mjs'
import { SAVE_WAIT, click, pressIfEnabled } from './page.mjs'

export const run = promisify(execFile)

// The visible top-level window with exactly this title, or null while there is none.
async function windowTitled(title) {
  try {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`])
    const ids = stdout.trim().split('\n').filter(Boolean)
    return ids.length > 0 ? ids[ids.length - 1] : null
  } catch {
    return null // not mapped yet
  }
}

// The visible top-level window with exactly this title, waited for.
export async function findWindow(title, ms = 60_000) {
  const deadline = Date.now() + ms
  while (Date.now() < deadline) {
    const id = await windowTitled(title)
    if (id !== null) return id
    await sleep(100)
  }
  throw new Error(`no window titled ${title}`)
}

export async function visibleWindows() {
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '']).catch(() => ({ stdout: '' }))
  return stdout.trim().split('\n').filter(Boolean).map(Number)
}

/**
 * Selects the whole text of the chooser's focused field and waits up to `ms` until it reads back as `text`:
 * the keys typed into it have then all been taken. Answers whether it did.
 */
export async function fieldHolds(text, ms = 10_000) {
  await run('xdotool', ['key', '--clearmodifiers', 'ctrl+a'])
  const deadline = Date.now() + ms
  while (Date.now() < deadline) {
    // A GTK entry hands its selected text to the X PRIMARY selection: read back, it shows what the field took
    // of the typed keys. xclip fails while nobody holds the selection yet.
    const { stdout } = await run('xclip', ['-o', '-selection', 'primary', '-t', 'UTF8_STRING'], { encoding: 'utf8', timeout: 5_000 }).catch(() => ({ stdout: '' }))
    if (stdout === text) return true
    await sleep(100)
  }
  return false
}

export async function keys(window, ...args) {
  await run('xdotool', ['windowfocus', '--sync', window])
  // The X server has moved the focus; when GTK has taken it is not seen from outside: a user's pause.
  await sleep(300)
  await run('xdotool', args)
}

/**
 * Answers the open or save chooser with a full path of a file to open or a new file to save, as a user
 * typing it into the location field; waits `ms` for it. On a loaded machine the chooser can take the keys
 * before its location field is ready: the typed path then goes to its file list, or joins the name already
 * there, which the chooser refuses with a message over itself. Return is pressed once the field reads back
 * as the path; a field that never does, or a chooser still open, is answered again, a message dismissed
 * first, as a user would type the path once more; it must have closed by the third time.
 */
export async function answerChooser(title, path, ms = 60_000) {
  const chooser = await findWindow(title, ms)
  for (let attempt = 1; ; attempt += 1) {
    try {
      await keys(chooser, 'key', '--clearmodifiers', title === 'Open' ? 'ctrl+l' : 'ctrl+a')
    } catch (error) {
      // The chooser closed after all, just after the last look.
      if (attempt > 1 && !(await visibleWindows()).includes(Number(chooser))) return
      throw error
    }
    // When the location field has opened is not seen on the X display (there is no accessibility bus): a
    // user's pause; keys it missed show in what the field holds afterwards.
    await sleep(200)
    if (title === 'Open') await run('xdotool', ['key', '--clearmodifiers', 'ctrl+a'])
    await run('xdotool', ['type', '--delay', '20', path])
    let over = []
    if (await fieldHolds(path)) {
      const before = new Set(await visibleWindows())
      await run('xdotool', ['key', 'Return'])
      const outcome = await chooserOutcome(Number(chooser), before)
      if (outcome.closed) return
      over = outcome.over
    }
    if (attempt === 3) throw new Error(`the ${title} chooser did not take ${path}`)
    for (const message of over) await dismiss(message)
  }
}

// Escape on a message the chooser showed over itself, until it has gone.
async function dismiss(message) {
  await keys(String(message), 'key', 'Escape').catch(() => {})
  const deadline = Date.now() + 5_000
  while (Date.now() < deadline && (await visibleWindows()).includes(message)) await sleep(200)
}

// Whether the chooser closed within `ms`, else the windows it shows over itself. A window shown over it
// is waited past: the chooser may still close after its message.
async function chooserOutcome(chooser, before, ms = 8_000) {
  const deadline = Date.now() + ms
  let over = []
  while (Date.now() < deadline) {
    const shown = await visibleWindows()
    if (!shown.includes(chooser)) return { closed: true, over: [] }
    over = shown.filter((id) => !before.has(id))
    await sleep(200)
  }
  return { closed: false, over }
}

/**
 * Presses the page's button `name` (options as for `click`) that opens the save chooser, then answers the
 * chooser with `path`. A press the page refused because its automatic copy was being written (the panel
 * says SAVE_WAIT) is made again, as the notice asks, until the chooser shows; `ms` bounds a hang.
 */
export async function saveThroughChooser(program, name, path, options = {}, ms = 90_000) {
  const deadline = Date.now() + ms
  await click(program, name, options)
  let pressed = Date.now()
  for (;;) {
    if ((await windowTitled('Save')) !== null) break
    if (Date.now() > deadline) throw new Error(`no window titled Save after "${name}"`)
    const refused = await program.execute('return document.body.innerText.includes(arguments[0])', [SAVE_WAIT])
    // The notice of a refused press can still stand while the press after it saves, its button disabled:
    // the button is pressed again only when it is there to press.
    if (refused && Date.now() - pressed > 1000 && (await pressIfEnabled(program, name, options))) pressed = Date.now()
    await sleep(200)
  }
  await answerChooser('Save', path)
}
