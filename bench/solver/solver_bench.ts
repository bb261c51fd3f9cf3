// Times solve_plan on (a) 500 mixed units in ten containers with one unit that fits nowhere, so that all
// four variants run; (b) one row of 2,500 identical boxes, the grid road; (c) 300 boxes of ten types in one
// 40-foot container. Prints medians of five runs after a warm-up, the peak resident memory and, for (a),
// the candidates the packer generated and tested per variant.

import { project, row } from '../../web/tests/planner/fixtures'
import type { Project } from '../../web/engine/core/model'
import { verify_plan } from '../../web/engine/core/verify'
import { pack_variant, type PackCounters } from '../../web/engine/solvers/packVariant'
import { solve_plan } from '../../web/engine/solvers/solvePlan'
import { bodyOf, lcg, mixedJob } from './mixed_job'

function gridJob(): Project {
  return project([row('box', { length: 40, width: 30, height: 30, quantity: 2500, weight: 5 })], { equipment: bodyOf('40dc', 2) })
}

function boxesJob(): Project {
  const next = lcg(91)
  const between = (lo: number, hi: number) => Math.round(lo + next() * (hi - lo))
  const rows = Array.from({ length: 10 }, (_, i) =>
    row(`b${i}`, { length: between(30, 80), width: between(30, 60), height: between(25, 60), quantity: 30, weight: between(5, 40), upright: i % 3 !== 0 }),
  )
  return project(rows, { equipment: bodyOf('40dc', 1) })
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]!
}

function time(label: string, p: Project, runs = 5): number {
  const plan = solve_plan(p)
  if (!verify_plan(p, plan)) throw new Error(`${label}: the plan does not verify`)
  const samples: number[] = []
  for (let i = 0; i < runs; i++) {
    const start = performance.now()
    solve_plan(p)
    samples.push(performance.now() - start)
  }
  return Math.round(median(samples) * 10) / 10
}

const mixed = mixedJob()
const candidates: Record<string, PackCounters> = {}
for (const variant of [0, 3, 1, 2]) {
  const counters = { generated: 0, tested: 0 }
  pack_variant(mixed, variant, undefined, counters)
  candidates[`variant${variant}`] = counters
}
const result = {
  mixed500Ms: time('mixed500', mixed),
  grid2500Ms: time('grid2500', gridJob()),
  boxes300Ms: time('boxes300', boxesJob()),
  peakRssBytes: process.resourceUsage().maxRSS * 1024,
  candidates,
}
console.log(JSON.stringify(result))
