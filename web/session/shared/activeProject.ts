// Which project of a workspace is the active one.
import type { Project } from '../../engine/core/model'
import type { Workspace } from '../../engine/workspace/workspaceRecord'

/** The project whose id is `activeId`, else the first project. */
export function activeOf(workspace: Workspace): Project {
  return workspace.projects.find((p) => p.id === workspace.activeId) ?? workspace.projects[0]!
}
