// Times solve_plan on (a) 500 mixed units in ten containers with one unit that fits nowhere, so that all
// four variants run; (b) one row of 2,500 identical boxes, the grid road; (c) 300 boxes of ten types in one
// 40-foot container. Prints medians of five runs after a warm-up, the peak resident memory and, for (a),
// the candidates the packer generated and tested per variant.

import { find_preset } from '../../web/planner/core/catalogue'
import { project, row } from '../../web/planner/core/fixtures'
import type { CargoRow, Project } from '../../web/planner/core/model'
import { verify_plan } from '../../web/planner/core/verify'
import { pack_variant, type PackCounters } from '../../web/planner/solvers/packVariant'
import { solve_plan } from '../../web/planner/solvers/solvePlan'

function bodyOf(preset: string, count: number) {
  const entry = find_preset(preset)
  if (!entry) throw new Error(`no preset ${preset}`)
  return { ...structuredClone(entry.equipment), count }
}

/** A deterministic stream of numbers in [0, 1) so that the job is the same on every run. */
function lcg(seed: number): () => number {
  let state = seed >>> 0
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0
    return state / 2 ** 32
  }
}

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
  return project(rows, { equipment: bodyOf('20dc', 10) })
}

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
