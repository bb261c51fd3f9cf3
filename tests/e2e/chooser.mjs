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

/** Answers the open or save chooser with a full path, as a user typing it into the location field; waits `ms` for it. */
export async function answerChooser(title, path, ms = 15_000) {
  const chooser = await findWindow(title, ms)
  // Ctrl+L opens the location field of the open chooser; in the save chooser it selects the name field.
  await keys(chooser, 'key', '--clearmodifiers', title === 'Open' ? 'ctrl+l' : 'ctrl+a')
  await sleep(200)
  if (title === 'Open') await run('xdotool', ['key', '--clearmodifiers', 'ctrl+a'])
  await run('xdotool', ['type', '--delay', '20', path])
  await sleep(300)
  await run('xdotool', ['key', 'Return'])
}
