// The snapshot of the present that a search result, a fleet search or an editor session is checked against
// before it is shown and again before it is accepted.

import { plan_fingerprint } from '../../engine/core/fingerprint'
import type { Plan } from '../../engine/core/model'
import type { Workspace } from '../../engine/workspace/workspaceRecord'
import type { ChangeHost } from './changeHost'

/** The present of the active project that a search result or an editor session was computed for. */
export interface SearchSnapshot {
  projectId: string
  fingerprint: string
  /** The stored plan object, compared by identity. */
  plan: Plan | undefined
  /** The layout history's `currentId`, or undefined when the project has no history. */
  version: string | undefined
  epoch: number
}

type PresentHost = Pick<ChangeHost, 'activeProject' | 'workspace' | 'workspaceEpoch'>

/** The layout history's `currentId` of a project; nothing while the project has no history. */
export function history_version(workspace: Workspace, projectId: string): string | undefined {
  return workspace.histories?.[projectId]?.currentId
}

/** The active project's present, or nothing when there is no project. */
export function take_search_snapshot(host: PresentHost): SearchSnapshot | null {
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
export function snapshot_matches(host: PresentHost, snapshot: SearchSnapshot | null): boolean {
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
