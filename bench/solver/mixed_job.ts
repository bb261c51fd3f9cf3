// The jobs the solver and optimiser benchmarks share, built the same way on every run.

import { find_preset } from '../../web/engine/core/catalogue'
import { project, row } from '../../web/tests/planner/fixtures'
import type { CargoRow, Project } from '../../web/engine/core/model'

/** `count` bodies of the catalogue preset `preset`. */
export function bodyOf(preset: string, count: number) {
  const entry = find_preset(preset)
  if (!entry) throw new Error(`no preset ${preset}`)
  return { ...structuredClone(entry.equipment), count }
}

/** A deterministic stream of numbers in [0, 1) so that the job is the same on every run. */
export function lcg(seed: number): () => number {
  let state = seed >>> 0
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0
    return state / 2 ** 32
  }
}

/** 499 mixed units of boxes and cylinders and one unit that fits nowhere, the same on every run. */
export function mixedRows(): CargoRow[] {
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
  return rows
}

/** The mixed rows in ten 20-foot containers: all four solver variants run. */
export function mixedJob(): Project {
  return project(mixedRows(), { equipment: bodyOf('20dc', 10) })
}
