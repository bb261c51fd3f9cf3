// What the planner page's leaves show and allow, computed from the active project, its stored plan
// and the run state: the project figures, the guide, the status pill, the toolbar and distribution
// rules, the result summary and the headline figures. Texts come out through `f.tr`, numbers in `f.locale`.
import { floor_rule_stale, plan_is_current } from '../../engine/core/fingerprint'
import { NOT_PLACED_MANUALLY } from '../../engine/core/manualBuild'
import { rowsById } from '../../engine/core/geometry'
import { LANGUAGES, type LanguageCode } from '../../engine/i18n/languages'
import type { Distribution, Plan, Project } from '../../engine/core/model'
import { container_body, document_language, secondary_document_language, total_capacity, unit_volume } from '../../engine/core/records'
import { format_measure, percent_text, unit_label, type UnitSystem } from '../../engine/core/units'
import { validate_project } from '../../engine/core/validate'
import { plan_quality, type PlanQuality } from '../../engine/solvers/planQuality'
import { missing_weights, type Formats } from '../checks/view'
import type { PlanDisplayStatus } from '../../session/calculation/planStatus'
import { display_name } from '../transport/equipmentDraft'
import { DISTRIBUTION, FIGURES, GUIDE, PILL, SUMMARY, TOOLBAR } from './texts'

export { calculate_button, type CalculateButton } from '../../session/calculation/planStatus'
export type { Formats } from '../checks/view'

const quantityOf = (q: number) => (Number.isFinite(q) ? q : 0)

export interface ProjectFigures {
  /** Sum of the rows' quantities. */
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
  let units = 0
  let volume = 0
  for (const row of project.cargo) {
    units += quantityOf(row.quantity)
    volume += unit_volume(row) * quantityOf(row.quantity)
  }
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
  return { units, volume, unitsWithoutWeight: missing_weights(project).units, messages: validate_project(project), fill }
}

export type GuideStep = 'cargo' | 'equipment' | 'calculate' | 'result'
const GUIDE_ORDER: readonly GuideStep[] = ['cargo', 'equipment', 'calculate', 'result']

/** The first step the user still has to take. */
export function guide_step(figures: ProjectFigures, current: boolean, transportOpened: boolean): GuideStep {
  if (figures.units <= 0 || figures.messages.length > 0) return 'cargo'
  if (!current && !transportOpened) return 'equipment'
  if (!current) return 'calculate'
  return 'result'
}

export interface GuideItem {
  step: GuideStep
  /** 1-based, shown when the step is not done. */
  number: number
  label: string
  done: boolean
  current: boolean
  /** "Calculating…", "Done", "Now" or nothing, as a source text. */
  state: string | null
}

export function guide_items(step: GuideStep, calculating: boolean): GuideItem[] {
  const at = GUIDE_ORDER.indexOf(step)
  return GUIDE_ORDER.map((s, i) => {
    const done = i < at && !(s === 'calculate' && calculating)
    const current = i === at
    const state = s === 'calculate' && calculating ? GUIDE.busy : done ? GUIDE.done : current ? GUIDE.now : null
    return { step: s, number: i + 1, label: GUIDE[s], done, current, state }
  })
}

/** The guide's calculate step runs a calculation only once the cargo step is done and nothing runs. */
export function guide_calculate_disabled(step: GuideStep, busy: boolean): boolean {
  return busy || step === 'cargo'
}

export interface StatusPillState {
  label: string
  ready: boolean
}

/** A current plan whose units still wait to be placed by hand is a manual build, not a calculated plan. */
export function status_pill(busy: boolean, current: boolean, manual = false): StatusPillState {
  if (busy) return { label: PILL.busy, ready: false }
  if (current && manual) return { label: PILL.manual, ready: false }
  return current ? { label: PILL.ready, ready: true } : { label: PILL.draft, ready: false }
}

/** Units of the plan still wait to be placed by hand. */
export function manual_build_waiting(plan: Plan | undefined): boolean {
  return plan !== undefined && plan.unplaced.some((u) => u.reason === NOT_PLACED_MANUALLY)
}

export interface ToolbarInput {
  project: Project
  figures: ProjectFigures
  canEdit: boolean
  busy: boolean
  current: boolean
  simple: boolean
}

export interface ToolbarRules {
  findTransportDisabled: boolean
  palletsDisabled: boolean
  buildDisabled: boolean
  improveDisabled: boolean
  /** Source text of the improve button for the experience. */
  improveLabel: string
}

export function toolbar_rules({ project, figures, canEdit, busy, current, simple }: ToolbarInput): ToolbarRules {
  const invalid = figures.messages.length > 0
  return {
    findTransportDisabled: !canEdit || busy || project.cargo.length === 0 || invalid,
    palletsDisabled: !project.cargo.some((row) => row.shape === 'box' && !row.pallet),
    buildDisabled: figures.units <= 0 || invalid,
    improveDisabled: !current || busy || !canEdit,
    improveLabel: simple ? TOOLBAR.improveSimple : TOOLBAR.improve,
  }
}

/** "Load history", then " · v" and the last entry's number when there is one. */
export function history_label(f: Formats, lastNumber: number | null): string {
  return lastNumber === null ? f.tr(TOOLBAR.history) : `${f.tr(TOOLBAR.history)} · v${lastNumber}`
}

export type DistributionChoice = 'compact' | Distribution
export const DISTRIBUTION_CHOICES: readonly { choice: DistributionChoice; label: string; weight: boolean }[] = [
  { choice: 'compact', label: DISTRIBUTION.compact, weight: false },
  { choice: 'volume', label: DISTRIBUTION.volume, weight: false },
  { choice: 'weight', label: DISTRIBUTION.weight, weight: true },
  { choice: 'combined', label: DISTRIBUTION.combined, weight: true },
]

export function distribution_choice(project: Pick<Project, 'strategy' | 'distribution'>): DistributionChoice {
  return project.strategy === 'compact' ? 'compact' : (project.distribution ?? 'volume')
}

export function distribution_patch(choice: DistributionChoice): Partial<Project> {
  return choice === 'compact' ? { strategy: 'compact' } : { strategy: 'balanced', distribution: choice }
}

/** Weight-driven choices need every unit's weight and some weight above zero. */
export function weight_choices_disabled(project: Project): boolean {
  return missing_weights(project).units > 0 || !project.cargo.some((row) => row.weight !== null && row.weight > 0)
}

export function balance_hint(project: Project): string {
  return missing_weights(project).units > 0 ? DISTRIBUTION.balanceNeedsWeight : DISTRIBUTION.balanceHint
}

export function floor_first_checked(project: Pick<Project, 'floorFirst'>): boolean {
  return project.floorFirst !== false
}

const count = (locale: string, value: number) => new Intl.NumberFormat(locale, { maximumFractionDigits: 0 }).format(value)

/** Known cargo weight in kg, unknown weights counted as nothing. */
function cargo_weight(project: Project): number {
  return project.cargo.reduce((sum, row) => sum + (row.weight === null ? 0 : row.weight * quantityOf(row.quantity)), 0)
}

function weight_text(f: Formats, project: Project, figures: ProjectFigures): string {
  return figures.unitsWithoutWeight > 0
    ? f.tr(SUMMARY.weightNotSet, { p0: figures.unitsWithoutWeight })
    : f.tr(SUMMARY.totalWeight, { p0: format_measure(cargo_weight(project), 'mass', f.system ?? 'metric', { locale: f.locale, maximumFractionDigits: 1, minimumFractionDigits: 1, withUnit: false }) })
}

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
    if (unplaced > 0) facts.push({ label: f.tr(SUMMARY.notPlaced), value: count(f.locale, unplaced) })
    facts.push({ label: f.tr(SUMMARY.transport), value: transport_names(f, project) })
    facts.push({ label: f.tr(SUMMARY.cargoWeight), value: weight_text(f, project, figures) })
    facts.push({ label: f.tr(SUMMARY.volumeFill), value: `${percent_text(figures.fill ?? 0, f.locale)} %` })
  }
  if (figures.unitsWithoutWeight > 0) warnings.push(f.tr(SUMMARY.noWeight, { p0: figures.unitsWithoutWeight }))
  if (plan !== undefined && floor_rule_stale(project, plan)) warnings.push(f.tr(SUMMARY.floorMismatch))
  if (current && unplaced > 0) warnings.push(f.tr(SUMMARY.placedSome, { p0: plan.placements.length, p1: plan.placements.length + unplaced }))
  if (quality) {
    if (quality.loadingBlocked > 0) warnings.push(`${f.tr(SUMMARY.blocked)}: ${quality.loadingBlocked} ${f.tr(SUMMARY.places)}`)
    const details = new Set(quality.issues.filter((issue) => issue.code !== 'loading').map((issue) => f.tr(issue.detail)))
    warnings.push(...details)
    issues = quality.issues.map((issue) => f.tr(issue.detail))
  }
  return { title, attention: unplaced > 0, facts, warnings, issues }
}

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
      value: count(f.locale, figures.units),
      unit: f.tr(FIGURES.places, { p0: figures.units }),
      detail: f.tr(FIGURES.rows, { p0: count(f.locale, project.cargo.length) }),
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
      unit: f.tr(FIGURES.pieces),
      detail: bodies,
    },
    current
      ? {
          label: f.tr(FIGURES.fill),
          value: percent_text(fill, f.locale),
          unit: '%',
          detail: f.tr(FIGURES.placedOf, { p0: count(f.locale, plan.placements.length), p1: count(f.locale, figures.units) }),
          progress: Math.min(100, Math.max(0, fill)),
        }
      : { label: f.tr(FIGURES.fill), value: '—', unit: '', detail: f.tr(FIGURES.afterCalculation) },
  ]
}

function language_name(code: LanguageCode): string {
  return LANGUAGES.find((language) => language.code === code)?.nativeName ?? code
}

/** "Deutsch + Polski": the document language and, when set and different, the second one. */
export function document_label(project: Project, uiLanguage: LanguageCode): string {
  const primary = document_language(project, uiLanguage)
  const second = secondary_document_language(project, primary)
  return second ? `${language_name(primary)} + ${language_name(second)}` : language_name(primary)
}

export type DocumentLanguageField = 'primary' | 'secondary'

/**
 * The change a document-language choice makes to the project, or null when there is nothing to save:
 * an unsupported value, or the value already stored. The empty choice removes the field; a key set to
 * undefined in the patch means "remove" (it is not written to the stored workspace).
 */
export function document_language_patch(
  project: Project,
  which: DocumentLanguageField,
  value: string,
  supported: readonly string[],
  now: Date = new Date(),
): Partial<Project> | null {
  const key = which === 'primary' ? 'documentLanguage' : 'documentSecondaryLanguage'
  if (value !== '' && !supported.includes(value)) return null
  const next = value === '' ? undefined : (value as LanguageCode)
  if (project[key] === next) return null
  return { [key]: next, updatedAt: now.toISOString() }
}
