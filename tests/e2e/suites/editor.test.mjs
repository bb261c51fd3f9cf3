// The 3D editor in the real program: "Build from scratch" opens it on empty containers, three units placed
// with "Place cargo" are stored as a plan that holds them and passes the geometric checks, the position
// dialog moves one of them, and the shell grants the pointer lock to the first-person view of the main window.
import { READ_RECOVERY_COPY } from '../frames.mjs'
import { check, withProgram } from '../harness.mjs'
import { click, clickUntil, fill, pageShows, until } from '../page.mjs'

const EPS = 0.001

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

async function storedPlan(p, accept, what) {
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

const EDITOR = '[aria-label="3D editor"]'
const EDITOR_SHOWS = `return document.querySelector(arguments[1])?.innerText.includes(arguments[0]) === true`
const editorShows = (p, text) => until(p, EDITOR_SHOWS, [text, EDITOR], `the editor never showed "${text}"`, 90_000)

async function buildFromScratch(p) {
  await pageShows(p, 'Where shall we start loading?', 30_000)
  await click(p, 'Load demo data', { prefix: true, within: 'body' })
  await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport units.', 30_000)
  await click(p, 'Full mode', { within: 'body' })
  await clickUntil(p, 'Build from scratch', { within: 'body' }, EDITOR_SHOWS, ['Placed 0 of 30', EDITOR], 'the editor never showed "Placed 0 of 30"', 90_000)
  await until(p, `return document.querySelector('.plan-card__header-actions button')?.getAttribute('aria-pressed') === 'true'`, [], 'the 3D editor toggle is not pressed')
}

export const tests = [
  {
    name: 'Build from scratch opens the 3D editor; Place cargo three times stores 3 placed units that pass the checks; the position dialog moves one',
    timeoutMs: 180_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await buildFromScratch(p)
        await pageShows(p, 'Manual loading')
        for (const [n, x] of [
          [1, 0],
          [2, 70],
          [3, 140],
        ]) {
          await fill(p, 'X', String(x))
          await until(p, `return document.querySelector(arguments[0])?.innerText.includes('No collisions. Supports and constraints are satisfied.') === true`, [EDITOR], `the draft at x ${x} was never valid`)
          await click(p, 'Place cargo', { within: EDITOR })
          await editorShows(p, `Placed ${n} of 30`)
        }
        const built = await storedPlan(p, (c) => c.plan.placements.length === 3, 'the stored plan never held 3 placed units')
        const body = built.project.equipment
        check(built.plan.unplaced.length === 27, `the stored plan leaves ${built.plan.unplaced.length} units waiting`)
        const faults = geometryFaults(built.plan, body)
        check(faults.length === 0, `the stored plan fails its checks: ${faults.join(', ')}`)
        check(
          JSON.stringify(built.plan.placements.map((q) => [q.x, q.step]).sort((a, b) => a[0] - b[0])) === JSON.stringify([[0, 1], [70, 2], [140, 3]]),
          `the stored placements are ${JSON.stringify(built.plan.placements.map((q) => [q.x, q.step]))}`,
        )

        // The last unit placed stays selected; with the editor closed, its "Position" opens the dialog.
        await click(p, 'Close 3D editor', { within: EDITOR })
        await pageShows(p, 'Space 3 · step 3 · X 140 / Y 0 / Z 0 cm')
        await click(p, 'Position', { within: '.selection-bar' })
        await pageShows(p, 'Cargo location')
        await fill(p, 'Y', '100')
        await until(p, `return [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'Y')?.control?.value === '100'`, [], 'the dialog never held Y 100')
        await click(p, 'Check and apply')
        await pageShows(p, 'Space 3 · step 3 · X 140 / Y 100 / Z 0 cm', 60_000)
        const moved = await storedPlan(p, (c) => c.plan.placements.some((q) => q.x === 140 && q.y === 100), 'the moved unit was never stored')
        check(geometryFaults(moved.plan, body).length === 0, 'the moved plan fails its checks')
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
