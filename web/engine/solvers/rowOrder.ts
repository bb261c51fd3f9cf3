// The order in which the general packer takes the cargo rows: deepest unload order first, then the
// variant's secondary keys. The sort is stable, so equal rows keep the project's order.

import { orientations_of } from '../core/geometry'
import type { CargoRow, Project } from '../core/model'
import { effectiveUnloadOrder } from '../core/readings'
import { container_body, unit_mass, unit_volume } from '../core/records'

type Key = (row: CargoRow) => number

const footprint: Key = (r) => r.length * r.width
const volume: Key = (r) => unit_volume(r)
const mass: Key = (r) => unit_mass(r)

/** Keys compared in turn, each larger first. */
function secondaryKeys(project: Project, variant: number, rowOrder: readonly string[] | undefined): Key[] {
  if (project.orderMode === 'list') return []
  if (rowOrder) {
    const position = new Map<string, number>()
    rowOrder.forEach((id, i) => {
      if (!position.has(id)) position.set(id, i)
    })
    // Earlier in the list first; rows the list leaves out follow it.
    return [(r) => -(position.get(r.id) ?? rowOrder.length)]
  }
  if (variant === 4) return [mass, volume]
  if (variant === 5) return [(r) => (r.floorOnly ? 1 : 0), footprint, volume]
  if (variant === 3) {
    const floorClass = floorClasses(project)
    return [(r) => floorClass.get(r) ?? 0, volume]
  }
  if (project.strategy === 'balanced' && project.distribution === 'weight') return [mass, volume]
  if (variant === 1) return [(r) => Math.max(r.length, r.width, r.height), volume]
  if (variant === 2) return [(r) => r.height, footprint]
  return [volume]
}

/**
 * Floor class of variant 3: rows that belong on the floor (floor-only, taller than half the highest body
 * in every orientation, or stackable boxes wider than the smallest tall footprint) are class 1.
 */
function floorClasses(project: Project): Map<CargoRow, number> {
  let highest = 0
  for (let i = 0; i < project.equipment.count; i++) highest = Math.max(highest, container_body(project, i).height)
  const orientations = new Map(project.cargo.map((r) => [r, orientations_of(r)]))
  const tall = new Set(project.cargo.filter((r) => orientations.get(r)!.every((o) => o.height > highest / 2)))
  let smallestTallFootprint = Infinity
  for (const r of tall) for (const o of orientations.get(r)!) smallestTallFootprint = Math.min(smallestTallFootprint, o.length * o.width)
  const classes = new Map<CargoRow, number>()
  for (const r of project.cargo) {
    const wide = r.stackable && r.shape === 'box' && r.length * r.width > smallestTallFootprint
    classes.set(r, r.floorOnly || tall.has(r) || wide ? 1 : 0)
  }
  return classes
}

/** The project's rows in packing order for the variant and the optional row order. */
export function packing_row_order(project: Project, variant: number, rowOrder?: readonly string[]): CargoRow[] {
  const keys: Key[] = [(r) => effectiveUnloadOrder(r), ...secondaryKeys(project, variant, rowOrder)]
  const values = project.cargo.map((row, index) => ({ row, index, key: keys.map((k) => k(row)) }))
  values.sort((a, b) => {
    for (let k = 0; k < keys.length; k++) {
      const d = b.key[k]! - a.key[k]!
      if (d !== 0) return d
    }
    return a.index - b.index
  })
  return values.map((v) => v.row)
}
