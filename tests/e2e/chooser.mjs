// The GTK file chooser as the X server shows it: there is no window manager under Xvfb, so windows are
// found by title and keys are sent to them with xdotool.
import { execFile } from 'node:child_process'
import { promisify } from 'node:util'
import { sleep } from './harness.mjs'
import { SAVE_WAIT, click } from './page.mjs'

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

// Prints the X PRIMARY selection as UTF-8 (nothing when no one holds it): a GTK entry hands its selected text
// to it, so a chooser's field read back this way shows what the chooser took of the typed keys.
const READ_PRIMARY = `
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary('libX11.so.6')
P, L, I = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
class Selection(ctypes.Structure):
    _fields_ = [('type', I), ('serial', L), ('send_event', I), ('display', P), ('requestor', L), ('selection', L), ('target', L), ('property', L), ('time', L)]
class Event(ctypes.Union):
    _fields_ = [('xselection', Selection), ('pad', ctypes.c_long * 24)]
x.XOpenDisplay.restype = P
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = L
x.XDefaultRootWindow.argtypes = [P]
x.XCreateSimpleWindow.restype = L
x.XCreateSimpleWindow.argtypes = [P, L, I, I, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, L, L]
x.XInternAtom.restype = L
x.XInternAtom.argtypes = [P, ctypes.c_char_p, I]
x.XConvertSelection.argtypes = [P, L, L, L, L, L]
x.XFlush.argtypes = [P]
x.XCheckTypedWindowEvent.argtypes = [P, L, I, ctypes.POINTER(Event)]
x.XGetWindowProperty.argtypes = [P, L, L, ctypes.c_long, ctypes.c_long, I, L, ctypes.POINTER(L), ctypes.POINTER(I), ctypes.POINTER(L), ctypes.POINTER(L), ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
d = x.XOpenDisplay(None)
if not d:
    sys.exit('no display')
w = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0)
prop = x.XInternAtom(d, b'STOWRA_E2E_SELECTION', 0)
x.XConvertSelection(d, x.XInternAtom(d, b'PRIMARY', 0), x.XInternAtom(d, b'UTF8_STRING', 0), prop, w, 0)
x.XFlush(d)
event = Event()
deadline = time.time() + 5
while not x.XCheckTypedWindowEvent(d, w, 31, ctypes.byref(event)):
    if time.time() > deadline:
        sys.exit('the selection owner did not answer')
    time.sleep(0.01)
if event.xselection.property:
    kind, size, items, rest, data = L(), I(), L(), L(), ctypes.POINTER(ctypes.c_ubyte)()
    x.XGetWindowProperty(d, w, prop, 0, 1 << 20, 1, 0, ctypes.byref(kind), ctypes.byref(size), ctypes.byref(items), ctypes.byref(rest), ctypes.byref(data))
    if data:
        sys.stdout.buffer.write(ctypes.string_at(data, items.value))
`

/**
 * Selects the whole text of the chooser's focused field and waits up to `ms` until it reads back as `text`:
 * the keys typed into it have then all been taken. Answers whether it did.
 */
export async function fieldHolds(text, ms = 10_000) {
  await run('xdotool', ['key', '--clearmodifiers', 'ctrl+a'])
  const deadline = Date.now() + ms
  while (Date.now() < deadline) {
    const { stdout } = await run('python3', ['-c', READ_PRIMARY], { encoding: 'utf8' }).catch(() => ({ stdout: '' }))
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
    if (refused && Date.now() - pressed > 1000) {
      await click(program, name, options)
      pressed = Date.now()
    }
    await sleep(200)
  }
  await answerChooser('Save', path)
}
