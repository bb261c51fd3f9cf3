// What the simple experience's result card says: its title, the facts of a current plan, the warnings
// and every issue of the plan quality.
import { floor_rule_stale, plan_is_current } from '../../engine/core/fingerprint'
import { display_name } from '../../engine/core/catalogue'
import type { Plan, Project } from '../../engine/core/model'
import { container_body } from '../../engine/core/records'
import { percent_text } from '../../engine/core/units'
import { plan_quality, type PlanQuality } from '../../engine/solvers/planQuality'
import type { PlanDisplayStatus } from '../../session/calculation/planStatus'
import type { Formats } from '../kit/measurements'
import { count_text, weight_text, type ProjectFigures } from './projectFigures'
import { SUMMARY } from './texts'

/** The bodies by display name, a name used by several containers written once with " × " and its count. */
export function transport_names(f: Formats, project: Project): string {
  const groups = new Map<string, number>()
  for (let i = 0; i < project.equipment.count; i++) {
    const name = display_name(container_body(project, i), (text) => f.tr(text))
    groups.set(name, (groups.get(name) ?? 0) + 1)
  }
  return [...groups].map(([name, n]) => (n > 1 ? `${name} × ${n}` : name)).join(' · ')
}

export interface SummaryFact {
  label: string
  value: string
}

export interface ResultSummaryModel {
  title: string
  /** The title asks for attention: units stay unplaced. */
  attention: boolean
  facts: SummaryFact[]
  warnings: string[]
  /** Every issue detail of the plan quality, for the collapsed "Requires attention" list. */
  issues: string[]
}

export interface ResultSummaryInput {
  project: Project
  plan: Plan | undefined
  display: PlanDisplayStatus
  figures: ProjectFigures
}

export function result_summary(f: Formats, { project, plan, display, figures }: ResultSummaryInput): ResultSummaryModel {
  const current = display === 'current' && plan_is_current(project, plan)
  const unplaced = current ? plan.unplaced.length : 0
  let title: string
  if (display === 'calculating') title = f.tr(SUMMARY.calculating)
  else if (display === 'stale') title = f.tr(SUMMARY.stale)
  else if (current) {
    const used = new Set(plan.placements.map((p) => p.container)).size
    title = f.tr(SUMMARY.placed, { p0: plan.placements.length, p1: figures.units, p2: used > 0 ? used : project.equipment.count })
  } else title = f.tr(SUMMARY.missing)

  const facts: SummaryFact[] = []
  const warnings: string[] = []
  let issues: string[] = []
  const quality: PlanQuality | null = current ? plan_quality(project, plan) : null
  if (current) {
    if (unplaced > 0) facts.push({ label: f.tr(SUMMARY.notPlaced), value: count_text(f.locale, unplaced) })
    facts.push({ label: f.tr(SUMMARY.transport), value: transport_names(f, project) })
    facts.push({ label: f.tr(SUMMARY.cargoWeight), value: weight_text(f, project, figures) })
    facts.push({ label: f.tr(SUMMARY.volumeFill), value: `${percent_text(figures.fill ?? 0, f.locale)} %` })
  }
  if (figures.unitsWithoutWeight > 0) warnings.push(f.tr(SUMMARY.noWeight, { p0: figures.unitsWithoutWeight }))
  if (plan !== undefined && floor_rule_stale(project, plan)) warnings.push(f.tr(SUMMARY.floorMismatch))
  if (current && unplaced > 0) warnings.push(f.tr(SUMMARY.placedSome, { p0: plan.placements.length, p1: plan.placements.length + unplaced }))
  if (quality) {
    if (quality.loadingBlocked > 0) warnings.push(`${f.tr(SUMMARY.blocked)}: ${quality.loadingBlocked} ${f.tr(SUMMARY.places, { p0: quality.loadingBlocked })}`)
    const details = new Set(quality.issues.filter((issue) => issue.code !== 'loading').map((issue) => f.tr(issue.detail)))
    warnings.push(...details)
    issues = quality.issues.map((issue) => f.tr(issue.detail))
  }
  return { title, attention: unplaced > 0, facts, warnings, issues }
}
