// The GTK file chooser as the X server shows it: there is no window manager under Xvfb, so windows are
// found by title and keys are sent to them with xdotool.
import { execFile } from 'node:child_process'
import { promisify } from 'node:util'
import { sleep } from './harness.mjs'

export const run = promisify(execFile)

// The visible top-level window with exactly this title.
export async function findWindow(title, ms = 15_000) {
  const deadline = Date.now() + ms
  while (Date.now() < deadline) {
    try {
      const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`])
      const ids = stdout.trim().split('\n').filter(Boolean)
      if (ids.length > 0) return ids[ids.length - 1]
    } catch {
      // not mapped yet
    }
    await sleep(100)
  }
  throw new Error(`no window titled ${title}`)
}

export async function visibleWindows() {
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '']).catch(() => ({ stdout: '' }))
  return stdout.trim().split('\n').filter(Boolean).map(Number)
}

export async function keys(window, ...args) {
  await run('xdotool', ['windowfocus', '--sync', window])
  await sleep(300)
  await run('xdotool', args)
}

/**
 * Answers the open or save chooser with a full path, as a user typing it into the location field; waits
 * `ms` for it. On a loaded machine the chooser can take the keys before its location field is ready, and
 * the typed path then goes to its file list; a chooser still open, with nothing new over it, is answered
 * again, as a user would type the path once more.
 */
export async function answerChooser(title, path, ms = 15_000) {
  const chooser = await findWindow(title, ms)
  for (let attempt = 1; ; attempt += 1) {
    try {
      await keys(chooser, 'key', '--clearmodifiers', title === 'Open' ? 'ctrl+l' : 'ctrl+a')
    } catch (error) {
      // The chooser closed after all, just after the last look.
      if (attempt > 1 && !(await visibleWindows()).includes(Number(chooser))) return
      throw error
    }
    await sleep(200)
    if (title === 'Open') await run('xdotool', ['key', '--clearmodifiers', 'ctrl+a'])
    await run('xdotool', ['type', '--delay', '20', path])
    await sleep(300)
    const before = new Set(await visibleWindows())
    await run('xdotool', ['key', 'Return'])
    if (attempt === 3 || (await chooserAnswered(Number(chooser), before))) return
  }
}

// True once the chooser has closed or shown a window over itself (the overwrite question).
async function chooserAnswered(chooser, before, ms = 8_000) {
  const deadline = Date.now() + ms
  while (Date.now() < deadline) {
    const shown = await visibleWindows()
    if (!shown.includes(chooser) || shown.some((id) => !before.has(id))) return true
    await sleep(200)
  }
  return false
}
