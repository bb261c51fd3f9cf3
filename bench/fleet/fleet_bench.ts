// Times select_fleet on the 500 mixed units of the solver benchmark in two 20-foot containers, with the
// default types for that fleet, once by vehicle count and once by cost. Prints both times, the attempts
// of each and whether a budget stopped them, and the longest single solve seen, which the bar allows
// on top of the 12 s budget because a started run is never cut.

import type { FleetOptions, Plan, Project } from '../../web/engine/core/model'
import { container_rate_keys, FleetSearchLimits } from '../../web/engine/solvers/fleetOptions'
import { select_fleet } from '../../web/engine/solvers/fleetSearch'
import { default_fleet_presets } from '../../web/engine/solvers/fleetSettings'
import { solve_plan } from '../../web/engine/solvers/solvePlan'
import { project } from '../../web/tests/planner/fixtures'
import { bodyOf, mixedRows } from '../solver/mixed_job'

const job = project(mixedRows(), { equipment: bodyOf('20dc', 2) })
const presetIds = default_fleet_presets(job)
const rates: Record<string, number> = {}
for (const [i, key] of [...presetIds, ...container_rate_keys(job)].entries()) rates[key] = 1500 + 250 * i

let longestSolve = 0
const timedSolve = (p: Project): Plan => {
  const start = performance.now()
  const plan = solve_plan(p)
  longestSolve = Math.max(longestSolve, performance.now() - start)
  return plan
}

function search(objective: FleetOptions['objective']) {
  const options: FleetOptions = { presetIds, maxVehicles: 10, objective, rates, currency: 'EUR', rateDate: '2026-12-15' }
  const start = performance.now()
  const result = select_fleet(job, options, { solve: timedSolve })
  return { ms: Math.round((performance.now() - start) * 10) / 10, attempts: result.attempts, limited: result.limited }
}

const units = search('units')
const cost = search('cost')
const bar = FleetSearchLimits.maxTimeMs + longestSolve
console.log(
  JSON.stringify({
    fleetUnitsMs: units.ms,
    fleetCostMs: cost.ms,
    attempts: [units.attempts, cost.attempts],
    limited: [units.limited, cost.limited],
    longestSolveMs: Math.round(longestSolve * 10) / 10,
    withinBar: units.ms <= bar && cost.ms <= bar && units.attempts >= 12 && cost.attempts >= 12,
  }),
)
