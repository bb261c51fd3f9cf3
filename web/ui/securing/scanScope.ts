// What the plan card's scanner reads against: the current plan of the project (a stale plan places
// nothing), its layout version as the revision a planner link must name, and the key of that state.
import { plan_is_current } from '../../engine/core/fingerprint'
import type { Plan, Project } from '../../engine/core/model'
import type { ScanContext } from '../../engine/core/scanResolver'
import { panel_state_key } from '../../session/securing/securingEdits'

export interface ScanScope {
  /** Changes whenever what the scanner reads against changes. */
  key: string
  context: ScanContext
}

export function scan_scope(project: Project, stored: Plan | undefined, revisionId: string | null, origin: string): ScanScope {
  const plan = plan_is_current(project, stored) ? stored : undefined
  return {
    key: `${revisionId ?? ''}\n${panel_state_key(project, plan)}`,
    context: {
      origin,
      mode: 'local',
      revisionId,
      projectId: project.id,
      placements: plan?.placements ?? [],
      ...(project.unitIdentifiers ? { identifiers: project.unitIdentifiers } : {}),
    },
  }
}
