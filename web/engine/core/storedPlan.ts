// Stored plans (workspace loading, history entries) are re-verified before use and carry the fingerprint
// text of the current rules afterwards.

import { plan_fingerprint } from './fingerprint'
import { PlannerError, SAVED_LAYOUT_DAMAGED } from './messages'
import type { Plan, Project } from './model'
import { validate_project } from './validate'
import { verify_plan } from './verify'

export function refresh_stored_plan(project: Project, plan: Plan): Plan {
  if (validate_project(project).length > 0 || !verify_plan(project, plan)) throw new PlannerError(SAVED_LAYOUT_DAMAGED)
  return { ...plan, fingerprint: plan_fingerprint(project) }
}
