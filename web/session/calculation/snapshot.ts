// The snapshot a search result is checked against before it is shown and again before it is accepted.

import { plan_fingerprint } from '../../engine/core/fingerprint'
import type { Workspace } from '../../engine/workspace/workspaceRecord'
import type { CalculationHost, SearchSnapshot } from './host'

/** The layout history's `currentId` of a project; nothing while the project has no history. */
export function history_version(workspace: Workspace, projectId: string): string | undefined {
  return workspace.histories?.[projectId]?.currentId
}

/** The active project's present, or nothing when there is no project. */
export function take_search_snapshot(host: CalculationHost): SearchSnapshot | null {
  const project = host.activeProject()
  if (!project) return null
  const workspace = host.workspace()
  return {
    projectId: project.id,
    fingerprint: plan_fingerprint(project),
    plan: workspace.plans[project.id],
    version: history_version(workspace, project.id),
    epoch: host.workspaceEpoch(),
  }
}

/** Same epoch, same active project with the same fingerprint, the very same plan object and the same version. */
export function snapshot_matches(host: CalculationHost, snapshot: SearchSnapshot | null): boolean {
  if (!snapshot) return false
  const present = take_search_snapshot(host)
  return (
    present !== null &&
    present.epoch === snapshot.epoch &&
    present.projectId === snapshot.projectId &&
    present.fingerprint === snapshot.fingerprint &&
    present.plan === snapshot.plan &&
    present.version === snapshot.version
  )
}
