// The active project's figures the planner page shows: its units, cargo volume, units without weight,
// validation messages and the volume fill of a current plan, and the line that gives the cargo weight.
import { plan_is_current } from '../../engine/core/fingerprint'
import { rowsById } from '../../engine/core/geometry'
import type { Plan, Project } from '../../engine/core/model'
import { missing_weights, place_count, total_capacity, unit_volume } from '../../engine/core/records'
import { format_measure } from '../../engine/core/units'
import { validate_project } from '../../engine/core/validate'
import type { Formats } from '../kit/measurements'
import { SUMMARY } from './texts'

const quantityOf = (q: number) => (Number.isFinite(q) ? q : 0)

export interface ProjectFigures {
  /** Places of the rows (`place_count`): a pallet is one. */
  units: number
  /** m³: unit volume × quantity over every row. */
  volume: number
  unitsWithoutWeight: number
  /** Source-language validation messages of the project. */
  messages: string[]
  /** % of the containers' inner volume taken by placed units; null without a current plan. */
  fill: number | null
}

export function project_figures(project: Project, plan: Plan | undefined): ProjectFigures {
  let volume = 0
  for (const row of project.cargo) volume += unit_volume(row) * quantityOf(row.quantity)
  let fill: number | null = null
  if (plan_is_current(project, plan)) {
    const rows = rowsById(project.cargo)
    const placed = plan.placements.reduce((sum, p) => {
      const row = rows.get(p.cargoId)
      return row ? sum + unit_volume(row) : sum
    }, 0)
    const capacity = total_capacity(project)
    fill = capacity > 0 ? (placed / capacity) * 100 : 0
  }
  return { units: place_count(project.cargo), volume, unitsWithoutWeight: missing_weights(project).units, messages: validate_project(project), fill }
}

/** A count without decimals in the interface locale. */
export const count_text = (locale: string, value: number) => new Intl.NumberFormat(locale, { maximumFractionDigits: 0 }).format(value)

/** Known cargo weight in kg, unknown weights counted as nothing. */
function cargo_weight(project: Project): number {
  return project.cargo.reduce((sum, row) => sum + (row.weight === null ? 0 : row.weight * quantityOf(row.quantity)), 0)
}

/** "Weight not set: 2 places" while units lack weight, else the total weight with one decimal. */
export function weight_text(f: Formats, project: Project, figures: ProjectFigures): string {
  return figures.unitsWithoutWeight > 0
    ? f.tr(SUMMARY.weightNotSet, { p0: figures.unitsWithoutWeight })
    : f.tr(SUMMARY.totalWeight, { p0: format_measure(cargo_weight(project), 'mass', f.system ?? 'metric', { locale: f.locale, maximumFractionDigits: 1, minimumFractionDigits: 1, withUnit: false }) })
}
