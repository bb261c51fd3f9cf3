// Pallets in the real program: the demo boxes built onto pallets in the pallet worker, applied, calculated
// into a plan that the recovery copy keeps, and undo bringing the boxes back.
import { READ_RECOVERY_COPY } from '../frames.mjs'
import { check, withProgram } from '../harness.mjs'
import { click, noticesFrom, pageShows, until } from '../page.mjs'

// Page side: whether the cargo list's rows carry these names, in this order (given as JSON text).
const CARGO_NAMES_ARE = `return JSON.stringify([...document.querySelectorAll('button[title$=" — click to select, double-click to edit"]')].map((b) => b.textContent.trim())) === arguments[0]`

/** The workspace inside a recovery envelope: the record that holds the projects and their plans. */
function workspaceIn(value) {
  if (!value || typeof value !== 'object') return null
  if (Array.isArray(value.projects) && value.plans && typeof value.plans === 'object') return value
  for (const inner of Object.values(value)) {
    const found = workspaceIn(inner)
    if (found) return found
  }
  return null
}

async function storedWorkspace(p, accept, what) {
  return p.waitFor(
    async () => {
      const copy = await p.executeAsync(READ_RECOVERY_COPY)
      return copy.status === 'ready' ? workspaceIn(JSON.parse(copy.envelope)) : null
    },
    (workspace) => workspace !== null && accept(workspace),
    20_000,
    what,
  )
}

const namesAre = (p, names, what) => until(p, CARGO_NAMES_ARE, [JSON.stringify(names)], what)

export const tests = [
  {
    name: 'the demo boxes become pallets that calculate into a stored plan, and undo brings the boxes back',
    timeoutMs: 180_000,
    run: (binary) =>
      withProgram(binary, async (p) => {
        await click(p, 'Load demo data', { prefix: true, within: 'body', ms: 30_000 })
        await pageShows(p, 'Placed 30 of 30 cargo units in 1 transport unit.', 60_000)
        await p.execute(`document.querySelector('.planner-advanced').open = true`)
        await click(p, 'Pallets', { within: '.planner-advanced' })
        await pageShows(p, 'Cargo palletizing')
        await click(p, 'Calculate pallets')
        await pageShows(p, 'Source units: 30; pallets: 3; unplaced: 0', 60_000)
        const appliedSaid = await noticesFrom(p)
        await click(p, 'Apply pallets')
        await appliedSaid.shown('Pallets saved. Calculate their positions in the vehicle.', { timeout: 20_000 })
        await namesAre(p, ['Pallet 1', 'Pallet 2', 'Pallet 3'], 'the cargo list never showed the three pallets')

        await click(p, 'Calculate loading', { within: 'body' })
        await pageShows(p, 'Placed 3 of 3 cargo units in 1 transport unit.', 60_000)
        const stored = await storedWorkspace(
          p,
          (w) => {
            const project = w.projects.find((x) => x.id === w.activeId)
            return project?.cargo.every((row) => row.pallet) && w.plans[project.id]?.placements.length === 3
          },
          'the recovery copy never held the pallets with their plan',
        )
        const project = stored.projects.find((x) => x.id === stored.activeId)
        const boxes = project.cargo.flatMap((row) => row.pallet.items.map((item) => `${item.sourceCargoId}:${item.sourceInstance}`))
        check(new Set(boxes).size === 30, `the stored pallets carry ${new Set(boxes).size} distinct boxes`)
        check(stored.plans[project.id].unplaced.length === 0, 'the stored plan leaves pallets out')

        await click(p, 'Undo change', { within: 'body' })
        await namesAre(p, ['Box'], 'undo never brought the boxes back')
        await storedWorkspace(p, (w) => w.projects.find((x) => x.id === w.activeId)?.cargo.some((row) => row.quantity === 30 && !row.pallet), 'the recovery copy never held the boxes again')
      }),
  },
]
