// The packing worker: one request per worker, answered by the planner core and solvers it carries itself.

import type { Project } from '../core/model'
import { solve_plan } from '../solvers/solvePlan'
import { handle_packing_message, type PackingOperations } from './packingService'

declare const self: DedicatedWorkerGlobalScope

const OPERATIONS: PackingOperations = {
  calculate: (project) => solve_plan(project as Project),
}

self.onmessage = (event: MessageEvent<unknown>) => {
  handle_packing_message(event.data, (reply) => self.postMessage(reply), OPERATIONS)
}
