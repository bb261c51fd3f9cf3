// The packing worker's one request and its replies. A message with an `operation` member is a search:
// "optimize-axles" selects axle balancing, any other value the optimiser; a bare project is a calculation.
// Every request ends with exactly one final reply; progress replies come only before it.

import type { Plan, Project } from '../core/model'
import { balance_axles, type AxleOptimization } from '../solvers/axleBalance'
import { CALCULATION_ERROR } from '../solvers/messages'
import { optimize_plan, type OptimizationReply } from '../solvers/optimizer'
import { solve_plan } from '../solvers/solvePlan'

export interface SearchRequest {
  operation: string
  project: Project
  current?: Plan
}

export type PackingRequest = Project | SearchRequest

export type PackingReply =
  | { type: 'progress'; attempts: number }
  | { type: 'result'; plan: Plan }
  | ({ type: 'optimization' } & OptimizationReply)
  | ({ type: 'axleOptimization' } & AxleOptimization)
  | { type: 'error'; message: string }

function isSearch(message: PackingRequest): message is SearchRequest {
  return typeof message === 'object' && message !== null && 'operation' in message
}

/** Runs the request synchronously, posting progress from within the computation and one final reply. */
export function handle_packing_request(message: PackingRequest, post: (reply: PackingReply) => void): void {
  const progress = (attempts: number) => post({ type: 'progress', attempts })
  try {
    if (!isSearch(message)) {
      post({ type: 'result', plan: solve_plan(message) })
    } else if (message.operation === 'optimize-axles') {
      post({ type: 'axleOptimization', ...balance_axles(message.project, message.current as Plan, { progress }) })
    } else {
      post({ type: 'optimization', ...optimize_plan(message.project, message.current, { progress }) })
    }
  } catch (error) {
    post({ type: 'error', message: error instanceof Error ? error.message : CALCULATION_ERROR })
  }
}
