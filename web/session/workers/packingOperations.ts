// The operations the packing worker runs: the calculation, the optimisation and the axle balancing.

import type { Plan, Project } from '../../engine/core/model'
import { balance_axles } from '../../engine/solvers/axleBalance'
import { optimize_plan } from '../../engine/solvers/optimizer'
import { solve_plan } from '../../engine/solvers/solvePlan'
import type { PackingOperations } from './packingService'

// The records inside a request are the operations' to check: validation refuses a malformed project and
// the searches re-check the plan they are given.
export const PACKING_OPERATIONS: PackingOperations = {
  calculate: (project) => solve_plan(project as Project),
  optimize: {
    reply: 'optimization',
    run: (project, current, progress) => optimize_plan(project as Project, current as Plan | undefined, { progress }),
  },
  'optimize-axles': {
    reply: 'axleOptimization',
    run: (project, current, progress) => balance_axles(project as Project, current as Plan, { progress }),
  },
}
