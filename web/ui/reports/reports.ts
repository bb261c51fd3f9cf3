// The report modules' entry, loaded on demand by the planner page: one renderer per report kind that
// draws the document and hands it to the page's delivery.
import type { Plan, Project } from '../../engine/core/model'
import type { LanguageCode } from '../../engine/i18n'
import { company_profile_valid, report_branding, type CompanyProfile } from '../../engine/workspace/companyProfile'
import type { OperationOutcome } from '../../host/services/outcomes'
import type { ReportDelivery, ReportKind, ReportRenderer, ReportRequest } from '../../session/exports/reportExports'
import { build_loading_instructions, INSTRUCTIONS_SUFFIX, instruction_refusal } from './loadingInstructions'
import { append_analysis_sections } from './analysisSections'
import { build_loading_plan, PLAN_SUFFIX } from './loadingPlan'
import { build_pallet_labels, PALLET_LABELS_SUFFIX } from './palletReport'
import { report_file_name } from './reportNames'
import { undrawn_characters } from './guardText'
import type { Doc } from './reportDocument'
import { plan_is_current } from '../../engine/core/fingerprint'
import { INSTRUCTIONS } from './reportTexts'

/** The delivery's outcome; a document that could not draw some characters names them beside it. */
export type ReportOutcome = OperationOutcome & { undrawn?: string[] }

async function delivered(doc: Doc, fileName: string, deliver: ReportDelivery): Promise<ReportOutcome> {
  const outcome = await deliver(doc, fileName)
  const undrawn = undrawn_characters(doc)
  return outcome.status === 'ok' && undrawn.length > 0 ? { ...outcome, undrawn } : outcome
}

function profileOf(branding: unknown): CompanyProfile | undefined {
  return company_profile_valid(branding) ? report_branding(branding) : undefined
}

async function exportLoadingInstructions(
  project: Project,
  plan: Plan | undefined,
  language: LanguageCode,
  options: { branding?: CompanyProfile; onProgress?: (p: { completed: number; total: number }) => void; unitsPerStage?: number },
  deliver: ReportDelivery,
): Promise<ReportOutcome> {
  const refusal = instruction_refusal(project, plan, options.unitsPerStage)
  if (refusal !== null || !plan) throw new Error(refusal ?? undefined)
  const doc = await build_loading_instructions(project, plan, language, { ...options, append: append_analysis_sections })
  return delivered(doc, report_file_name(project, INSTRUCTIONS_SUFFIX), deliver)
}

/** The loading plan of the project's current plan. */
async function exportPDF(project: Project, plan: Plan | undefined, language: LanguageCode, options: { branding?: CompanyProfile }, deliver: ReportDelivery): Promise<ReportOutcome> {
  if (!plan || !plan_is_current(project, plan)) throw new Error(INSTRUCTIONS.calculateFirst)
  const doc = await build_loading_plan(project, plan, language, { ...options, append: append_analysis_sections })
  return delivered(doc, report_file_name(project, PLAN_SUFFIX), deliver)
}

/** The pallet labels; the plan is optional, a current plan gives each pallet its position. */
async function exportPalletLabels(project: Project, plan: Plan | undefined, language: LanguageCode, options: { branding?: CompanyProfile }, deliver: ReportDelivery): Promise<ReportOutcome> {
  const doc = await build_pallet_labels(project, plan, language, options)
  return delivered(doc, report_file_name(project, PALLET_LABELS_SUFFIX), deliver)
}

export function report_renderer(kind: ReportKind, deliver: ReportDelivery): ReportRenderer | null {
  switch (kind) {
    case 'instructions':
      return (request: ReportRequest) => {
        const branding = profileOf(request.options.branding)
        return exportLoadingInstructions(request.project, request.plan, request.language, { ...(branding ? { branding } : {}), ...(request.onProgress ? { onProgress: request.onProgress } : {}) }, deliver)
      }
    case 'loadingPlan':
      return (request: ReportRequest) => {
        const branding = profileOf(request.options.branding)
        return exportPDF(request.project, request.plan, request.language, branding ? { branding } : {}, deliver)
      }
    case 'palletLabels':
      return (request: ReportRequest) => {
        const branding = profileOf(request.options.branding)
        return exportPalletLabels(request.project, request.plan, request.language, branding ? { branding } : {}, deliver)
      }
  }
}
