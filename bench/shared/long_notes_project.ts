// The project of the long-notes autosave case: 400 rows, each with a note of 9,500 characters, which make a
// workspace file of about 7.7 MB; planned (every unit placed), so that a rename keeps its plan.
import { row } from '../../web/tests/planner/fixtures'
import { plan_fingerprint, verify_plan, type CargoRow, type Placement, type Plan, type Project } from '../../web/engine/core'
import { benchProject } from './full_project'

const ROWS = 400
const NOTE_CHARS = 9_500
const EDGE = 20

/** Varied text, so that nothing along the way can shortcut a note of one repeated character. */
function note(i: number): string {
  const words = ['pallet', 'fragile', 'keep dry', 'strap twice', 'hazmat 9', 'do not stack', 'check seal']
  let text = `Row ${i}: `
  for (let w = i; text.length < NOTE_CHARS; w++) text += `${words[w % words.length]} ${w} `
  return text.slice(0, NOTE_CHARS)
}

/** 400 cubes of 20 cm, one per row, in one layer on the floor of a long body. */
export function longNotesProject(): { project: Project; plan: Plan } {
  const cargo: CargoRow[] = Array.from({ length: ROWS }, (_, i) =>
    row(`row-${String(i).padStart(3, '0')}`, { name: `Carton ${i}`, length: EDGE, width: EDGE, height: EDGE, quantity: 1, weight: 2, note: note(i) }),
  )
  const project = benchProject('notes', 'Long notes load', cargo)
  const placements: Placement[] = cargo.map((r, n) => ({
    unitId: `${r.id}:1`, cargoId: r.id, instance: 1, container: 0, x: Math.floor(n / 12) * EDGE, y: (n % 12) * EDGE, z: 0, length: EDGE, width: EDGE, height: EDGE, step: n + 1,
  }))
  const plan: Plan = { placements, unplaced: [], fingerprint: plan_fingerprint(project), duration: 0, floorFirst: true }
  if (!verify_plan(project, plan)) throw new Error('the long-notes plan must pass the plan check')
  return { project, plan }
}
