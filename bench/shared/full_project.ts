// The project the workspace benchmarks measure: 500 rows of 5 cartons each, all 2,500 placed.
import { body, row } from '../../web/tests/planner/fixtures'
import { plan_fingerprint, verify_plan, type CargoRow, type Placement, type Plan, type Project } from '../../web/engine/core'

const ROWS = 500
const PER_ROW = 5
const EDGE = 20

/** A project of the benchmarks: the given rows in one long body of 13.6 m. */
export function benchProject(id: string, name: string, cargo: CargoRow[]): Project {
  return {
    id,
    name,
    reference: '',
    origin: '',
    destination: '',
    updatedAt: '2026-03-01T10:00:00.000Z',
    cargo,
    equipment: body({ length: 1360, width: 245, height: 270, doorWidth: 245, doorHeight: 270, payload: 30000 }),
    strategy: 'compact',
  }
}

/** 2,500 cubes of 20 cm in layers of 12 × 68 on the floor of one long body, every unit supported from below. */
export function fullProject(): { project: Project; plan: Plan } {
  const cargo: CargoRow[] = Array.from({ length: ROWS }, (_, i) => row(`row-${String(i).padStart(3, '0')}`, { name: `Carton ${i}`, length: EDGE, width: EDGE, height: EDGE, quantity: PER_ROW, weight: 2 }))
  const project = benchProject('bench', 'Benchmark load', cargo)
  const placements: Placement[] = []
  const perLayer = 12 * 68
  for (let n = 0; n < ROWS * PER_ROW; n++) {
    const r = cargo[Math.floor(n / PER_ROW)]!
    const instance = (n % PER_ROW) + 1
    const inLayer = n % perLayer
    placements.push({ unitId: `${r.id}:${instance}`, cargoId: r.id, instance, container: 0, x: Math.floor(inLayer / 12) * EDGE, y: (inLayer % 12) * EDGE, z: Math.floor(n / perLayer) * EDGE, length: EDGE, width: EDGE, height: EDGE, step: n + 1 })
  }
  const plan: Plan = { placements, unplaced: [], fingerprint: plan_fingerprint(project), duration: 0, floorFirst: true }
  if (!verify_plan(project, plan)) throw new Error('the benchmark plan must pass the plan check')
  return { project, plan }
}
