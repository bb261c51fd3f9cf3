// The 3D editor's steps shared by the suites that drive it: the demo opened in "Build from scratch", the
// stored plan read back from the recovery copy, the editor's own status waits, and real X input (xdotool)
// aimed at points of the page.
import { spawn } from 'node:child_process'
import { run } from '../chooser.mjs'
import { READ_RECOVERY_COPY } from '../frames.mjs'
import { SAVE_WAIT, click, clickUntil, pageShows, until } from '../page.mjs'

// The stored workspace inside the recovery envelope, wherever the envelope nests it (as a record or as text).
function findWorkspace(value) {
  if (typeof value === 'string' && value.startsWith('{')) {
    try {
      return findWorkspace(JSON.parse(value))
    } catch {
      return null
    }
  }
  if (value === null || typeof value !== 'object') return null
  if (Array.isArray(value.projects) && value.plans && typeof value.plans === 'object') return value
  for (const child of Object.values(value)) {
    const found = findWorkspace(child)
    if (found) return found
  }
  return null
}

/** Waits until the stored copy holds the active project's plan and `accept({ project, plan })` takes it. */
export async function storedPlan(p, accept, what) {
  const copy = await p.waitFor(
    async () => {
      const c = await p.executeAsync(READ_RECOVERY_COPY)
      const workspace = c.status === 'ready' ? findWorkspace(c.envelope) : null
      const project = workspace?.projects.find((x) => x.id === workspace.activeId) ?? workspace?.projects[0]
      return project ? { project, plan: workspace.plans[project.id] } : null
    },
    (c) => c !== null && c.plan !== undefined && accept(c),
    20_000,
    what,
  )
  return copy
}

export const EDITOR = '[aria-label="3D editor"]'
export const EDITOR_SHOWS = `return document.querySelector(arguments[1])?.innerText.includes(arguments[0]) === true`
const EDITOR_LACKS = `return document.querySelector(arguments[1])?.innerText.includes(arguments[0]) === false`
// The editor's status line reads the saving notice while a commit runs, when Enter is refused.
export const committed = (p) => until(p, EDITOR_LACKS, [SAVE_WAIT, EDITOR], 'the editor never ended its commit', 60_000)
export const editorShows = (p, text) => until(p, EDITOR_SHOWS, [text, EDITOR], `the editor never showed "${text}"`, 90_000)

export async function buildFromScratch(p) {
  await pageShows(p, 'Where shall we start loading?', 30_000)
  await click(p, 'Load demo data', { prefix: true, within: 'body' })
  await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport unit.', 30_000)
  await click(p, 'Full mode', { within: 'body' })
  await clickUntil(p, 'Build from scratch', { within: 'body' }, EDITOR_SHOWS, ['Placed 0 of 30', EDITOR], 'the editor never showed "Placed 0 of 30"', 90_000)
  await until(p, `return document.querySelector('.plan-card__header-actions button')?.getAttribute('aria-pressed') === 'true'`, [], 'the 3D editor toggle is not pressed')
}

// Page side: the centres of the editor's X and Y fields in the page, scrolled into view first.
export const POSITION_FIELDS = `
  const field = (name) => [...document.querySelectorAll(arguments[0] + ' label')].find((l) => l.textContent.trim() === name)?.control
  field('Y').scrollIntoView({ block: 'center' })
  return ['X', 'Y'].map((name) => { const r = field(name).getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)] })`
export const FIELD_VALUES = `return ['X', 'Y'].map((name) => [...document.querySelectorAll(arguments[0] + ' label')].find((l) => l.textContent.trim() === name)?.control?.value)`

// Real X input: one xdotool process runs the lines as a script, so the keys and clicks keep their own pace.
export function xdotool(lines) {
  return new Promise((resolve, reject) => {
    const child = spawn('xdotool', ['-'], { stdio: ['pipe', 'ignore', 'pipe'] })
    let error = ''
    child.stderr.on('data', (d) => (error += d))
    child.on('error', reject)
    child.on('close', (code) => (code === 0 ? resolve() : reject(new Error(`xdotool ended with ${code}: ${error}`))))
    child.stdin.end(`${lines.join('\n')}\n`)
  })
}

// Where a point of the page lies in the program's window (the native menu bar sits above the page): the
// pointer is moved to a window point and the page says where it felt it.
export async function pageOrigin(p, window, [x, y]) {
  await p.execute(`window.__felt = null; window.addEventListener('mousemove', (e) => (window.__felt = [e.clientX, e.clientY]), { capture: true }); return true`)
  await run('xdotool', ['mousemove', '--window', window, String(x), String(y)])
  const felt = await p.waitFor(() => p.execute('return window.__felt'), (f) => f !== null, 10_000, 'the page never felt the pointer')
  return [x - felt[0], y - felt[1]]
}

// Page side: a record of what the page felt (presses with their target, keys, focus, and each change of the
// X and Y fields' text), for a failed round to say how its fields came to read what they read.
const RECORD_INPUT = `
  const log = (window.__felt_input = [])
  const t0 = performance.now()
  const name = (el) => (el && el.nodeType === 1 ? (el.labels?.[0]?.textContent.trim() ?? '') + '<' + el.tagName.toLowerCase() + (el.getAttribute('aria-label') ? ' ' + el.getAttribute('aria-label') : '') + (el.className && typeof el.className === 'string' ? '.' + el.className.split(' ')[0] : '') + '>' : String(el))
  const note = (...what) => log.push([Math.round(performance.now() - t0), ...what])
  const label = (el) => name(el) + (el?.tagName === 'BUTTON' ? '"' + el.textContent.trim() + '"' + (el.disabled ? ' disabled' : '') : '')
  window.addEventListener('pointerdown', (e) => note('down', e.clientX, e.clientY, label(e.target.closest?.('button') ?? e.target)), true)
  window.addEventListener('click', (e) => note('click', label(e.target.closest?.('button') ?? e.target)), true)
  window.addEventListener('keydown', (e) => note('key', e.key, name(document.activeElement)), true)
  window.addEventListener('focusin', (e) => note('focus', name(e.target)), true)
  // Every write of a field's text by script (React's among them), with the text it replaced.
  const editorSelector = arguments[0]
  const value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')
  Object.defineProperty(HTMLInputElement.prototype, 'value', {
    configurable: true,
    get() { return value.get.call(this) },
    set(v) { const was = value.get.call(this); if (this.closest(editorSelector) && String(v) !== was) note('set', name(this), was, String(v), this === document.activeElement); value.set.call(this, v) },
  })
  const field = (n) => [...document.querySelectorAll(arguments[0] + ' label')].find((l) => l.textContent.trim() === n)?.control
  let last = ''
  const watch = () => {
    const x = field('X'), y = field('Y')
    const editor = document.querySelector(arguments[0])
    const now = JSON.stringify([x?.value, y?.value, x ? Math.round(x.getBoundingClientRect().y) : null, /Placed \\d+/.exec(editor?.innerText ?? '')?.[0], editor?.querySelector('.editor-panel__state')?.textContent])
    if (now !== last) note('fields', now)
    last = now
    requestAnimationFrame(watch)
  }
  watch()
  return true`
export const recordInput = (p) => p.execute(RECORD_INPUT, [EDITOR])
export const inputRecord = async (p) => JSON.stringify((await p.execute('return window.__felt_input ?? []')).slice(-80))
