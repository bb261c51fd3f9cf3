// The full experience's four headline cards: units, cargo volume, transport and volume fill.
import { plan_is_current } from '../../engine/core/fingerprint'
import { display_name } from '../../engine/core/catalogue'
import type { Plan, Project } from '../../engine/core/model'
import { container_body } from '../../engine/core/records'
import { format_measure, percent_text, unit_label, type UnitSystem } from '../../engine/core/units'
import type { Formats } from '../kit/measurements'
import { count_text, weight_text, type ProjectFigures } from './projectFigures'
import { FIGURES } from './texts'

export interface HeadlineCard {
  label: string
  value: string
  unit: string
  detail: string
  /** 0–100 for the fill card's bar; absent elsewhere. */
  progress?: number
}

/** `f` must carry the project's unit system: the weight's unit word is rewritten by `f.tr`. */
export function headline_figures(f: Formats, project: Project, plan: Plan | undefined, figures: ProjectFigures): HeadlineCard[] {
  const system: UnitSystem = f.system ?? 'metric'
  const current = plan_is_current(project, plan)
  const bodies = project.containers?.length
    ? Array.from({ length: project.equipment.count }, (_, i) => `${i + 1}: ${container_body(project, i).preset.toUpperCase()}`).join(' · ')
    : display_name(project.equipment, (text) => f.tr(text))
  const fill = figures.fill ?? 0
  return [
    {
      label: f.tr(FIGURES.units),
      value: count_text(f.locale, figures.units),
      unit: f.tr(FIGURES.places, { p0: figures.units }),
      detail: f.tr(FIGURES.rows, { p0: count_text(f.locale, project.cargo.length) }),
    },
    {
      label: f.tr(FIGURES.volume),
      value: format_measure(figures.volume, 'volume', system, { locale: f.locale, maximumFractionDigits: 2, minimumFractionDigits: 2, withUnit: false }),
      unit: f.tr(unit_label('volume', system)),
      detail: weight_text(f, project, figures),
    },
    {
      label: f.tr(FIGURES.transport),
      value: String(project.equipment.count).padStart(2, '0'),
      unit: f.tr(FIGURES.pieces, { p0: project.equipment.count }),
      detail: bodies,
    },
    current
      ? {
          label: f.tr(FIGURES.fill),
          value: percent_text(fill, f.locale),
          unit: '%',
          detail: f.tr(FIGURES.placedOf, { p0: count_text(f.locale, plan.placements.length), p1: count_text(f.locale, figures.units) }),
          progress: Math.min(100, Math.max(0, fill)),
        }
      : { label: f.tr(FIGURES.fill), value: '—', unit: '', detail: f.tr(FIGURES.afterCalculation) },
  ]
}
