// A cargo row's dimensions as the cargo list and the template picker show them: a cylinder by its
// diameter and height, a box by length, width and height, in the project's length unit.
import type { CargoRow } from '../../engine/core/model'
import type { Measurements } from '../kit/measurements'

export function row_dimensions(row: CargoRow, m: Measurements): string {
  const figures = row.shape === 'cylinder' ? `Ø${m.n(row.length, 'length', 1)} × ${m.n(row.height, 'length', 1)}` : [row.length, row.width, row.height].map((v) => m.n(v, 'length', 1)).join(' × ')
  return `${figures} ${m.u('length')}`
}
