// The 3D editor in the real program: "Build from scratch" opens it on empty containers, three units placed
// with "Place cargo" and Enter are stored as a plan that holds them and passes the geometric checks, the
// position dialog moves one of them, numbers typed with real keys right after each Enter arrive whole in
// their fields and place the units there on a busy core, opening and closing the editor many times keeps
// the web view alive and its WebGL contexts given back, and the shell grants the pointer lock to the
// first-person view.
import { findWindow, run } from '../chooser.mjs'
import { check, sleep, withProgram } from '../harness.mjs'
import { REFUSED, pressUntil } from '../../shared/save_state.mjs'
import { SAVE_WAIT, click, clickUntil, fill, pageShows, until } from '../page.mjs'
import { busyCore } from '../support/busyCore.mjs'
import { webProcessMemory } from '../support/webProcess.mjs'
import { EDITOR, EDITOR_SHOWS, FIELD_VALUES, POSITION_FIELDS, buildFromScratch, committed, editorShows, pageOrigin, storedPlan, xdotool } from '../support/editorDrill.mjs'

const EPS = 0.001

// Bounds, floor support and overlaps of a plan's placements in its one body, checked here on their own.
function geometryFaults(plan, body) {
  const faults = []
  for (const p of plan.placements) {
    if (p.x < -EPS || p.y < -EPS || p.z < -EPS || p.x + p.length > body.length + EPS || p.y + p.width > body.width + EPS || p.z + p.height > body.height + EPS) faults.push(`${p.unitId} out of bounds`)
    if (Math.abs(p.z) > EPS) faults.push(`${p.unitId} not on the floor`)
  }
  for (const [i, a] of plan.placements.entries()) {
    for (const b of plan.placements.slice(i + 1)) {
      const apart = a.x + a.length <= b.x + EPS || b.x + b.length <= a.x + EPS || a.y + a.width <= b.y + EPS || b.y + b.width <= a.y + EPS || a.z + a.height <= b.z + EPS || b.z + b.height <= a.z + EPS
      if (!apart) faults.push(`${a.unitId} overlaps ${b.unitId}`)
    }
  }
  return faults
}

// Page side: keeps a weak reference to every WebGL context the page makes, in window.__webglContexts.
const TRACK_WEBGL_CONTEXTS = `
  const made = (window.__webglContexts = [])
  const getContext = HTMLCanvasElement.prototype.getContext
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    const context = getContext.call(this, kind, ...rest)
    if (context && (kind === 'webgl2' || kind === 'webgl') && !made.some((r) => r.deref() === context)) made.push(new WeakRef(context))
    return context
  }`
// Page side: the contexts not given back, and the pixels of the drawing buffers of those that were.
const WEBGL_STATE = `
  const contexts = window.__webglContexts.map((r) => r.deref()).filter(Boolean)
  const lost = contexts.filter((c) => c.isContextLost())
  return {
    live: contexts.length - lost.length,
    keptPixels: lost.reduce((n, c) => n + c.canvas.width * c.canvas.height, 0),
    restarted: document.querySelector('[data-testid="view-restarted-notice"]') !== null || location.search !== '',
  }`

// The resident memory of the program's web process in MiB (Linux), or null when it cannot be read.
function webProcessMiB(program) {
  const memory = webProcessMemory(program)
  return memory ? Math.round(memory.rssBytes / 1048576) : null
}

// Types into the field `label` and presses Enter there (as fill does), which applies it, until the page
// script `done` returns true; an Enter the page refused while it saved (its notice says so; the editor's
// own status line says so during every commit) is pressed again, as clickUntil does.
function fillUntil(p, label, value, done, args, what) {
  return pressUntil({
    press: () => fill(p, label, value),
    outcome: () =>
      p.waitFor(
        () =>
          p.execute(
            `return (() => { ${done} })() === true ? 'done' : document.querySelector('[data-testid="notice"]')?.innerText.includes(arguments[arguments.length - 1]) ? '${REFUSED}' : null`,
            [...args, SAVE_WAIT],
          ),
        (state) => state !== null,
        60_000,
        what,
      ),
    recover: () => until(p, `return !document.querySelector('[data-testid="notice"]')?.innerText.includes(arguments[0])`, [SAVE_WAIT], 'the saving notice never went'),
    refused: () => `${what}: refused three times while the page saved`,
  })
}

const FOCUSED = `return [...document.querySelectorAll(arguments[0] + ' label')].find((l) => l.textContent.trim() === arguments[1])?.control === document.activeElement`

export const tests = [
  {
    name: 'Build from scratch opens the 3D editor; Place cargo, then typed X and Enter, store 3 placed units that pass the checks; Enter in the position dialog moves one',
    timeoutMs: 180_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await buildFromScratch(p)
        await pageShows(p, 'Manual loading')
        // The first draft stands in the closed-end corner; each next one starts at a free spot (beside the
        // units already placed), where typing X and pressing Enter places it.
        const VALID = 'No collisions. Supports and constraints are satisfied.'
        await editorShows(p, VALID)
        await click(p, 'Place cargo', { within: EDITOR })
        await editorShows(p, 'Placed 1 of 30')
        for (const [n, x] of [
          [2, 70],
          [3, 140],
        ]) {
          await editorShows(p, VALID)
          await fillUntil(p, 'X', String(x), EDITOR_SHOWS, [`Placed ${n} of 30`, EDITOR], `X ${x} and Enter never placed unit ${n}`)
        }
        const built = await storedPlan(p, (c) => c.plan.placements.length === 3, 'the stored plan never held 3 placed units')
        const body = built.project.equipment
        check(built.plan.unplaced.length === 27, `the stored plan leaves ${built.plan.unplaced.length} units waiting`)
        const faults = geometryFaults(built.plan, body)
        check(faults.length === 0, `the stored plan fails its checks: ${faults.join(', ')}`)
        check(
          JSON.stringify(built.plan.placements.map((q) => [q.x, q.y, q.step]).sort((a, b) => a[0] - b[0])) === JSON.stringify([[0, 0, 1], [70, 40, 2], [140, 40, 3]]),
          `the stored placements are ${JSON.stringify(built.plan.placements.map((q) => [q.x, q.y, q.step]))}`,
        )

        // The last unit placed stays selected; with the editor closed, its "Position" opens the dialog,
        // where Enter in a coordinate checks and applies it.
        await click(p, 'Close 3D editor', { within: EDITOR })
        await pageShows(p, 'Space 3 · step 3 · X 140 / Y 40 / Z 0 cm')
        await click(p, 'Position', { within: '.selection-bar' })
        await pageShows(p, 'Cargo location')
        await fillUntil(p, 'Y', '100', `return document.body.innerText.includes(arguments[0])`, ['Space 3 · step 3 · X 140 / Y 100 / Z 0 cm'], 'Y 100 and Enter never moved the unit')
        const moved = await storedPlan(p, (c) => c.plan.placements.some((q) => q.x === 140 && q.y === 100), 'the moved unit was never stored')
        check(geometryFaults(moved.plan, body).length === 0, 'the moved plan fails its checks')
      }),
  },
  {
    name: 'numbers typed with real keys at 20 ms a key right after each Enter, on one busy core, arrive whole in X and Y and place the units there',
    timeoutMs: 300_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await buildFromScratch(p)
        await editorShows(p, 'No collisions. Supports and constraints are satisfied.')
        await click(p, 'Place cargo', { within: EDITOR })
        await editorShows(p, 'Placed 1 of 30')
        // The demo van is 420 × 210 cm and its boxes 60 × 40 cm: 17 spots on the floor beside the first box.
        const spots = Array.from({ length: 17 }, (_, i) => [60 + 60 * (i % 6), 10 + 40 * Math.floor(i / 6)])
        const window = await findWindow('Stowra')
        await run('xdotool', ['windowfocus', '--sync', window])
        const [xField, yField] = await p.execute(POSITION_FIELDS, [EDITOR])
        const [dx, dy] = await pageOrigin(p, window, xField)
        const press = ([x, y]) => [`mousemove --window ${window} ${x + dx} ${y + dy}`, 'click 1']
        // The engine sends keys and clicks on queues of their own, so a click can overtake keys the page has not
        // taken yet. A user reaches for the next field once the number stands in this one, and types once the
        // caret is there: the case does the same, on the page's own fields.
        const clicked = (name) => until(p, FOCUSED, [EDITOR, name], `the click never put the focus in ${name}`, 30_000)
        const retype = (value) => ['key --delay 20 ctrl+a BackSpace', `type --delay 20 ${value}`]
        const load = busyCore(p)
        try {
          for (const [round, [x, y]] of spots.entries()) {
            // Enter in Y places what the last round typed; X is clicked at once and the next number typed.
            if (round > 0) await committed(p)
            await xdotool([...(round > 0 ? ['key Return'] : []), ...press(xField)])
            await clicked('X')
            await xdotool(retype(x))
            await p.waitFor(() => p.execute(FIELD_VALUES, [EDITOR]), (v) => v[0] === String(x), 30_000, `round ${round + 1}: X never read ${x}`)
            await xdotool(press(yField))
            await clicked('Y')
            await xdotool(retype(y))
            await p.waitFor(() => p.execute(FIELD_VALUES, [EDITOR]), (v) => v[0] === String(x) && v[1] === String(y), 30_000, `round ${round + 1}: X and Y never read ${x} and ${y}`)
            await editorShows(p, `Placed ${round + 1} of 30`)
          }
          await committed(p)
          await xdotool(['key Return'])
          await editorShows(p, `Placed ${spots.length + 1} of 30`)
        } finally {
          load.release()
        }
        const built = await storedPlan(p, (c) => c.plan.placements.length === spots.length + 1, `the stored plan never held ${spots.length + 1} placed units`)
        const placed = built.plan.placements.map((q) => [q.x, q.y]).sort((a, b) => a[0] - b[0] || a[1] - b[1])
        const typed = [[0, 0], ...spots].sort((a, b) => a[0] - b[0] || a[1] - b[1])
        check(JSON.stringify(placed) === JSON.stringify(typed), `the units stand at ${JSON.stringify(placed)}, typed ${JSON.stringify(typed)}`)
        check(geometryFaults(built.plan, built.project.equipment).length === 0, 'the stored plan fails its checks')
      }),
  },
  {
    name: 'an X field emptied with real keys and Enter place nothing and name the field, which stays empty; a number typed there then places the unit',
    timeoutMs: 180_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await buildFromScratch(p)
        await editorShows(p, 'No collisions. Supports and constraints are satisfied.')
        const window = await findWindow('Stowra')
        await run('xdotool', ['windowfocus', '--sync', window])
        const [xField] = await p.execute(POSITION_FIELDS, [EDITOR])
        const [dx, dy] = await pageOrigin(p, window, xField)
        await xdotool([`mousemove --window ${window} ${xField[0] + dx} ${xField[1] + dy}`, 'click 1'])
        await until(p, FOCUSED, [EDITOR, 'X'], 'the click never put the focus in X', 30_000)
        await xdotool(['key --delay 20 ctrl+a BackSpace', 'key Return'])
        await editorShows(p, 'Enter the X coordinate: the field is empty or not a number.')
        // Past the typing pause and any commit Enter could have started, nothing was placed and the field
        // still shows what the user left in it, not a 0 or the old coordinate.
        await sleep(1_500)
        const [x] = await p.execute(FIELD_VALUES, [EDITOR])
        check(x === '', `the emptied X field reads "${x}"`)
        check(await p.execute(EDITOR_SHOWS, ['Placed 0 of 30', EDITOR]), 'Enter on an emptied X placed a unit')
        // The one unit stored is the one placed from the number typed: the refused Enter stored none.
        await xdotool(['type --delay 20 70', 'key Return'])
        await editorShows(p, 'Placed 1 of 30')
        const built = await storedPlan(p, (c) => c.plan.placements.length === 1, 'the stored plan never held the unit placed at X 70')
        check(built.plan.placements[0].x === 70, `the unit stands at X ${built.plan.placements[0].x}`)
      }),
  },
  {
    name: 'opening and closing the expanded editor and switching tabs many times keeps the view alive and its WebGL contexts few',
    timeoutMs: 300_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        // Every WebGL context the page makes is followed: a closed view must give its context back (lost)
        // and keep no drawing buffer worth the name while it waits to be collected.
        await p.execute(TRACK_WEBGL_CONTEXTS)
        await buildFromScratch(p)
        await click(p, 'Expand editor', { within: EDITOR })
        for (let n = 1; n <= 11; n++) {
          await editorShows(p, 'No collisions. Supports and constraints are satisfied.')
          await click(p, 'Place cargo', { within: EDITOR })
          await editorShows(p, `Placed ${n} of 30`)
        }
        // Some units moved by hand, as a user does after placing them.
        await click(p, 'Move', { within: EDITOR })
        for (const unit of ['Box · #2', 'Box · #5']) {
          const X_FIELD = `[...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'X')?.control?.value`
          const before = await p.execute(`return ${X_FIELD}`)
          await p.execute(`const s = [...document.querySelectorAll(arguments[0] + ' select')].find((x) => [...x.options].some((o) => o.text === arguments[1])); s.value = [...s.options].find((o) => o.text === arguments[1]).value; s.dispatchEvent(new Event('change', { bubbles: true }))`, [EDITOR, unit])
          // The field shows the chosen unit's own position before X is typed, or the typing lands on the unit before it.
          await until(p, `return ${X_FIELD} !== arguments[0]`, [before], `the X field never showed ${unit}'s position`)
          // Enter in the field applies the typed position at once: the move draft goes once the move is stored.
          await fillUntil(
            p,
            'X',
            '300',
            `const editor = document.querySelector(arguments[0]).innerText; return [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'X')?.control?.value === '300' && editor.includes('Choose a new position in the scene or enter coordinates.') && !editor.includes('Cancel move')`,
            [EDITOR],
            `${unit} was never moved to x 300`,
          )
        }
        const rounds = []
        for (let round = 1; round <= 12; round++) {
          if (round > 1) await click(p, 'Expand editor', { within: EDITOR })
          await click(p, 'Close 3D editor', { within: EDITOR })
          await until(p, `return document.querySelector(arguments[0]) === null`, [EDITOR], 'the editor never closed')
          await click(p, 'Verification', { within: '.tabbed-card__tabs' })
          await until(p, `return document.querySelector('#planner-panel-checks') !== null`, [], 'the checks tab never showed')
          await click(p, 'Cargo', { within: '.tabbed-card__tabs' })
          await clickUntil(p, '3D editor', { within: '.plan-card__header-actions' }, `return document.querySelector(arguments[0] + ' canvas') !== null`, [EDITOR], 'the editor never opened again', 60_000)
          const state = await p.execute(WEBGL_STATE)
          check(!state.restarted, `the view was restarted in round ${round}`)
          // The editor's view and at most the plan card's, whose teardown may still be running.
          check(state.live <= 2, `${state.live} WebGL contexts alive in round ${round}`)
          check(state.keptPixels <= 64, `closed views keep drawing buffers of ${state.keptPixels} pixels in round ${round}`)
          rounds.push({ live: state.live, mib: webProcessMiB(p) })
        }
        console.log(`      per round (live contexts, web process MiB): ${rounds.map((r) => `${r.live}/${r.mib}`).join(' ')}`)
        check(!p.log().includes("the web view's process ended"), 'the web view process ended')
        // The work is intact: the editor still lists the 11 units.
        await until(p, `return [...document.querySelectorAll(arguments[0] + ' option')].some((o) => o.text === 'Box · #11')`, [EDITOR], 'the editor no longer lists the 11 units')
      }),
  },
  {
    name: 'the shell grants the pointer lock to the first-person view of the main window',
    timeoutMs: 180_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await buildFromScratch(p)
        await click(p, 'First person', { within: EDITOR })
        await until(p, `return document.querySelector(arguments[0] + ' canvas')?.dataset.cameraMode === 'first-person'`, [EDITOR], 'the first-person view never started', 30_000)
        // A real click (a user gesture), not a script's: the lock is asked for from it.
        const found = await p.request('POST', p.sessionPath('/element'), { using: 'xpath', value: "//button[normalize-space()='Look around']" })
        await p.request('POST', p.sessionPath(`/element/${Object.values(found)[0]}/click`), {})
        await until(
          p,
          `const canvas = document.querySelector(arguments[0] + ' canvas'); return document.pointerLockElement === canvas && canvas.dataset.cameraLocked === 'true'`,
          [EDITOR],
          'the pointer was never locked to the view',
          15_000,
        )
        const error = await p.execute(`return document.querySelector(arguments[0] + ' canvas').dataset.cameraLockError`, [EDITOR])
        check(error === 'false', `cameraLockError reads ${error}`)
      }),
  },
]
