// Runs optimize_plan and balance_axles with their default budgets on the solver benchmark's mixed job:
// 500 units in ten 20-foot bodies, here each with a complete axle model and a full-width door so that the axle search has work.
// Overshoot is the run's duration past its budget (0 when it stopped early on its attempt limit).

import { find_preset } from '../../web/planner/core/catalogue'
import { project, row } from '../../web/planner/core/fixtures'
import type { CargoRow, Project } from '../../web/planner/core/model'
import { balance_axles } from '../../web/planner/solvers/axleBalance'
import { optimize_plan } from '../../web/planner/solvers/optimizer'
import { solve_plan } from '../../web/planner/solvers/solvePlan'

const OPTIMISER_BUDGET_MS = 12_000
const AXLE_BUDGET_MS = 6_000

function lcg(seed: number): () => number {
  let state = seed >>> 0
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0
    return state / 2 ** 32
  }
}

// The same job as bench/solver: 499 mixed units and one that fits nowhere.
function mixedJob(): Project {
  const next = lcg(713)
  const between = (lo: number, hi: number) => Math.round(lo + next() * (hi - lo))
  const rows: CargoRow[] = []
  let units = 0
  for (let i = 0; units < 499; i++) {
    const kind = i % 5
    const quantity = Math.min(499 - units, between(12, 30))
    units += quantity
    const r = row(`m${i}`, { quantity, weight: between(8, 60), unloadOrder: i % 4 })
    if (kind === 0) Object.assign(r, { shape: 'cylinder', cylinderKind: 'roll', length: 50, width: 50, height: between(80, 140), stackable: true })
    else if (kind === 1) Object.assign(r, { length: between(40, 90), width: between(30, 70), height: between(30, 70), rotation: 'all' })
    else if (kind === 2) {
      Object.assign(r, { length: between(40, 80), width: between(40, 60), height: between(30, 60), rotation: 'all' })
      r.massCenter = { x: r.length / 3, y: r.width / 2, z: r.height / 4 }
    } else if (kind === 3) Object.assign(r, { length: between(50, 120), width: between(40, 80), height: between(40, 90), maxTopLoad: 150 })
    else Object.assign(r, { shape: 'cylinder', length: 58, width: 58, height: 88, stackable: false })
    rows.push(r)
  }
  rows.push(row('nowhere', { length: 1500, width: 100, height: 100, quantity: 1 }))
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
