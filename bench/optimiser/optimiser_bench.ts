// Runs optimize_plan and balance_axles with their default budgets on the solver benchmark's mixed job:
// 500 units in ten 20-foot bodies, here each with a complete axle model and a full-width door so that the axle search has work.
// Overshoot is the run's duration past its budget (0 when it stopped early on its attempt limit).

import { find_preset } from '../../web/engine/core/catalogue'
import { project } from '../../web/tests/planner/fixtures'
import type { Project } from '../../web/engine/core/model'
import { balance_axles } from '../../web/engine/solvers/axleBalance'
import { optimize_plan } from '../../web/engine/solvers/optimizer'
import { solve_plan } from '../../web/engine/solvers/solvePlan'
import { mixedRows } from '../solver/mixed_job'

const OPTIMISER_BUDGET_MS = 12_000
const AXLE_BUDGET_MS = 6_000

// The same job as bench/solver, with bodies that carry an axle model.
function mixedJob(): Project {
  const rows = mixedRows()
  const entry = find_preset('20dc')
  if (!entry) throw new Error('no preset 20dc')
  const length = entry.equipment.length
  const equipment = {
    ...structuredClone(entry.equipment),
    count: 10,
    // A door as wide as the body, and as high, so that slid groups still admit a straight-through sequence.
    doorWidth: entry.equipment.width,
    doorHeight: entry.equipment.height,
    axles: {
      kind: 'trailer' as const,
      frontSupportX: Math.round(length * 0.2),
      rearSupportX: Math.round(length * 0.8),
      tareWeight: 2200,
      tareCenterX: Math.round(length * 0.5),
      frontLimit: 1800,
      rearLimit: 2400,
      grossLimit: 6000,
    },
  }
  return project(rows, { equipment })
}

const job = mixedJob()
const current = solve_plan(job)
const optimised = optimize_plan(job, current)
const balanced = balance_axles(job, current)
console.log(
  JSON.stringify({
    optimiserAttempts: optimised.attempts,
    optimiserOvershootMs: Math.round(Math.max(0, optimised.duration - OPTIMISER_BUDGET_MS)),
    optimiserDurationMs: Math.round(optimised.duration),
    optimiserCandidates: optimised.candidates.length,
    axleAttempts: balanced.attempts,
    axleOvershootMs: Math.round(Math.max(0, balanced.duration - AXLE_BUDGET_MS)),
    axleDurationMs: Math.round(balanced.duration),
    axleReason: balanced.reason,
  }),
)
