// The snapshot a view link publishes: one project's current plan, with nothing the recipient should not
// see. Members outside the published list are dropped, texts that look like secret keys are redacted,
// notes are left out unless asked for, and the result is checked as strictly as a snapshot read back.
import { plan_fingerprint, validate_project, verify_plan, type Plan, type Project } from '../../engine/core'
import { z } from '../../engine/core/zodSetup'
import { check_company_profile, compact_json, exceeds_utf8, PlanSchema, ProjectSchema, REDACTED, redact_secrets, type CompanyProfile } from '../../engine/workspace'
import { company_profile_valid } from '../../engine/workspace/companyProfile'
import { clean_project_names } from '../../engine/workspace/storedNames'
import { isPlainObject } from '../../engine/core/textRules'
import { SharedLimits } from '../../engine/limits/sharedLimits'
import { ShareError } from './sharePasswordProof'
import { PLAN_NOT_CURRENT, SHARED_PLAN_UNREADABLE } from './shareTexts'

export const SHARED_PLAN_FORMAT = 'stowra-shared-plan'

const SharedProjectSchema = ProjectSchema.omit({ fleetComparison: true, catalogReferences: true })

const SharedPlanSchema = z.strictObject({
  format: z.literal(SHARED_PLAN_FORMAT),
  version: z.literal(1),
  project: SharedProjectSchema,
  plan: PlanSchema,
  branding: z.custom<CompanyProfile>(company_profile_valid).optional(),
})

export type SharedPlanSnapshot = z.infer<typeof SharedPlanSchema>

// Key forms of other vendors a user might paste into a note; the AI provider's own form is redacted by
// `redact_secrets` already.
const VENDOR_KEYS = /(?:sk-ant-|sk-proj-|ghp_)[A-Za-z0-9_-]{8,}/g

function redacted<T>(value: T): T {
  if (typeof value === 'string') return redact_secrets(value).replace(VENDOR_KEYS, REDACTED) as T
  if (Array.isArray(value)) return value.map(redacted) as T
  if (typeof value === 'object' && value !== null) {
    const result: Record<string, unknown> = {}
    for (const [key, member] of Object.entries(value)) Object.defineProperty(result, key, { value: redacted(member), enumerable: true, writable: true, configurable: true })
    return result as T
  }
  return value
}

function current(project: Project, plan: Plan): boolean {
  return validate_project(project).length === 0 && plan.fingerprint === plan_fingerprint(project) && verify_plan(project, plan)
}

function withoutNotes(project: Project): Project {
  const { planningNotes: _notes, ...rest } = project
  return {
    ...rest,
    cargo: project.cargo.map((row) => ({
      ...row,
      note: '',
      ...(row.pallet ? { pallet: { ...row.pallet, items: row.pallet.items.map((item) => ({ ...item, cargo: { ...item.cargo, note: '' } })) } } : {}),
    })),
  }
}

export function build_shared_plan(project: Project, plan: Plan, branding: CompanyProfile | undefined, options: { includeNotes: boolean }): SharedPlanSnapshot {
  if (!current(project, plan)) throw new ShareError(PLAN_NOT_CURRENT)
  const { fleetComparison: _fleet, catalogReferences: _references, ...kept } = project as Project & { fleetComparison?: unknown; catalogReferences?: unknown }
  let published = redacted(kept as Project)
  if (!options.includeNotes) published = withoutNotes(published)
  const record: Record<string, unknown> = {
    format: SHARED_PLAN_FORMAT,
    version: 1,
    project: published,
    plan: { ...redacted(plan), fingerprint: plan_fingerprint(published), duration: 0 },
  }
  if (branding !== undefined) record.branding = check_company_profile(branding)
  return parse_shared_plan(record)
}

/** A shared plan checked strictly: the record, its size and a plan that is current for its project. */
export function parse_shared_plan(record: unknown): SharedPlanSnapshot {
  const parsed = SharedPlanSchema.safeParse(isPlainObject(record) ? { ...record, project: clean_project_names(record.project) } : record)
  if (!parsed.success || exceeds_utf8(compact_json(parsed.data), SharedLimits.shareSnapshotBytes)) throw new ShareError(SHARED_PLAN_UNREADABLE)
  const snapshot = parsed.data
  const plan = { ...snapshot.plan, fingerprint: plan_fingerprint(snapshot.project as Project) }
  if (!current(snapshot.project as Project, plan as Plan)) throw new ShareError(SHARED_PLAN_UNREADABLE)
  return { ...snapshot, plan }
}
