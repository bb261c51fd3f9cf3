// Centre-of-mass balancing after packing: interchangeable units of different mass exchange places, then the
// whole load of a container slides toward the middle of its floor, so that its centre of mass comes as close
// to the middle as the layout allows.

import { container_figures, rowsById } from '../core/geometry'
import { ContainerLayout } from '../core/layout'
import { TOLERANCE as T } from '../core/limits'
import type { Placement, Project } from '../core/model'
import { clearancesOf, cylinderAxisOf } from '../core/readings'
import { container_body, unit_mass } from '../core/records'
import { build_loading_sequence } from '../core/sequence'
import { fitFailures } from '../core/verify'

const MAX_PASSES = 4
const MAX_TRIES = 12
const IMPROVEMENT = 1e-12

/** Squared relative offset of a centre from the middle of a body's floor. */
function offset(cx: number, cy: number, length: number, width: number): number {
  return ((cx - length / 2) / length) ** 2 + ((cy - width / 2) / width) ** 2
}

function swapPositions(a: Placement, b: Placement): void {
  const { x, y, z } = a
  a.x = b.x
  a.y = b.y
  a.z = b.z
  b.x = x
  b.y = y
  b.z = z
}

/** Moves the plan's placements toward each container's middle and renumbers their steps; the list keeps containers in order. */
export function center_mass(project: Project, placements: Placement[]): void {
  const rows = rowsById(project.cargo)
  const pinned = new Set((project.fixedPlacements ?? []).map((p) => p.unitId))
  const wall = clearancesOf(project).wall
  const result: Placement[] = []
  for (let i = 0; i < project.equipment.count; i++) {
    const list = placements.filter((p) => p.container === i)
    const body = container_body(project, i)
    const { length: L, width: W } = body
    const weightOf = (p: Placement) => unit_mass(rows.get(p.cargoId)!)
    const total = list.reduce((sum, p) => sum + weightOf(p), 0)
    if (list.length === 0 || total === 0) {
      result.push(...list)
      continue
    }

    for (let pass = 0; pass < MAX_PASSES; pass++) {
      const centre = container_figures(project, list, i).center
      if (!centre) break
      const before = offset(centre.x, centre.y, L, W)
      const pairs: { a: Placement; b: Placement; predicted: number }[] = []
      for (let m = 0; m < list.length; m++) {
        const a = list[m]!
        const rowA = rows.get(a.cargoId)!
        if (pinned.has(a.unitId) || rowA.massCenter) continue
        for (let n = m + 1; n < list.length; n++) {
          const b = list[n]!
          const rowB = rows.get(b.cargoId)!
          if (pinned.has(b.unitId) || rowB.massCenter || rowA.shape !== rowB.shape) continue
          if (Math.abs(a.z - b.z) > T || a.length !== b.length || a.width !== b.width || a.height !== b.height) continue
          if (cylinderAxisOf(a) !== cylinderAxisOf(b)) continue
          const f = (weightOf(a) - weightOf(b)) / total
          const predicted = offset(centre.x + (b.x - a.x) * f, centre.y + (b.y - a.y) * f, L, W)
          if (predicted + IMPROVEMENT < before) pairs.push({ a, b, predicted })
        }
      }
      // Array.prototype.sort is stable: equal predictions keep the pair order.
      pairs.sort((p, q) => p.predicted - q.predicted)
      let exchanged = false
      for (const { a, b } of pairs.slice(0, MAX_TRIES)) {
        swapPositions(a, b)
        if (!fitFailures(new ContainerLayout(list, rows, body.gap), body, project).some(Boolean)) {
          exchanged = true
          break
        }
        swapPositions(a, b)
      }
      if (!exchanged) break
    }

    if (!list.some((p) => pinned.has(p.unitId))) {
      const centre = container_figures(project, list, i).center
      if (centre) {
        let x0 = Infinity
        let x1 = -Infinity
        let y0 = Infinity
        let y1 = -Infinity
        for (const p of list) {
          x0 = Math.min(x0, p.x)
          x1 = Math.max(x1, p.x + p.length)
          y0 = Math.min(y0, p.y)
          y1 = Math.max(y1, p.y + p.width)
        }
        const dx = Math.max(wall - x0, Math.min(L - wall - x1, L / 2 - centre.x))
        const dy = Math.max(wall - y0, Math.min(W - wall - y1, W / 2 - centre.y))
        for (const p of list) {
          p.x += dx
          p.y += dy
        }
      }
    }
    build_loading_sequence(list, rows, project, i)
    result.push(...list)
  }
  placements.splice(0, placements.length, ...result)
}
