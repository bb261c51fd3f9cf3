// Times verify_plan on a 500-placement layout with unload orders and top loads and on a 2,500-placement
// large layout, and validate_project on a 500-row project. Prints one JSON line of medians.

import { at, body, planOf, project, row } from '../../web/tests/planner/fixtures'
import type { CargoRow, Placement, Plan, Project } from '../../web/engine/core/model'
import { validate_project } from '../../web/engine/core/validate'
import { verify_plan } from '../../web/engine/core/verify'

interface Grid {
  length: number
  width: number
  height: number
  xs: number
  ys: number
  levels: number
  units: number
}

/**
 * Columns of boxes on a floor grid, filled column by column from the closed end. Each x slice is its own row,
 * unloaded earlier the nearer it stands to the door, so that no lane is blocked by order.
 */
function columns(g: Grid, extra: Partial<CargoRow>): { p: Project; plan: Plan } {
  const rows: CargoRow[] = []
  const placements: Placement[] = []
  const perSlice = g.ys * g.levels
  for (let xi = 0; xi < g.xs && placements.length < g.units; xi++) {
    const quantity = Math.min(perSlice, g.units - placements.length)
    const r = row(`slice-${xi}`, { length: g.length, width: g.width, height: g.height, weight: 9, quantity, unloadOrder: Math.max(1, 99 - xi), ...extra })
    rows.push(r)
    let instance = 0
    for (let yi = 0; yi < g.ys && instance < quantity; yi++)
      for (let level = 0; level < g.levels && instance < quantity; level++) {
        instance += 1
        placements.push(at(r, instance, xi * g.length, yi * g.width, level * g.height, placements.length + 1))
      }
  }
  const p = project(rows, { equipment: body({ preset: 'truck', length: 1360, width: 245, height: 270, doorWidth: 245, doorHeight: 265, payload: 24000 }) })
  return { p, plan: planOf(p, placements) }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]!
}

function time(label: string, run: () => boolean, runs = 7): number {
  if (!run()) throw new Error(`${label}: the benchmark input was refused`)
  const samples: number[] = []
  for (let i = 0; i < runs; i++) {
    const start = performance.now()
    run()
    samples.push(performance.now() - start)
  }
  return Math.round(median(samples) * 100) / 100
}

const general = columns({ length: 40, width: 40, height: 30, xs: 34, ys: 6, levels: 3, units: 500 }, { maxTopLoad: 100 })
const large = columns({ length: 34, width: 35, height: 27, xs: 40, ys: 7, levels: 10, units: 2500 }, { maxTopLoad: 1000 })
const manyRows = project(
  Array.from({ length: 500 }, (_, i) =>
    row(`r${i}`, { quantity: 5, unloadOrder: i % 100, maxTopLoad: 200, massCenter: { x: 50, y: 25, z: 20 }, bearingArea: 4000, note: 'handle with care' }),
  ),
)

const result = {
  verify500Ms: time('verify500', () => verify_plan(general.p, general.plan)),
  verify2500Ms: time('verify2500', () => verify_plan(large.p, large.plan)),
  validate500RowsMs: time('validate500Rows', () => validate_project(manyRows).length === 0),
}
console.log(JSON.stringify(result))
