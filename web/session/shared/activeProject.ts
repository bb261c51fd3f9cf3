// Which project of a workspace is the active one.
import type { Project } from '../../engine/core/model'
import type { Workspace } from '../../engine/workspace/workspaceRecord'

/** The project whose id is `activeId`, else the first project. */
export function activeOf(workspace: Workspace): Project {
  return workspace.projects.find((p) => p.id === workspace.activeId) ?? workspace.projects[0]!
}

/**
 * Calls `changed` after each update that replaced the active project. The mirror changes in the same step as
 * the rendered workspace, so comparing the active project's object after each update sees every edit, undo,
 * switch and restore once.
 */
export function follow_active_project(subscribe: (listener: () => void) => () => void, activeProject: () => Project, changed: () => void): void {
  let shown = activeProject()
  subscribe(() => {
    const present = activeProject()
    if (present === shown) return
    shown = present
    changed()
  })
}
