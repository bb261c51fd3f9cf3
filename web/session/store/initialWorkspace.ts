// The workspace the page starts with before the controller decides what to restore. The desktop program has
// no older browser store to read, so this is always a fresh workspace with one new project.
import { new_project, type Translate } from '../../engine/core'
import type { Workspace } from '../../engine/workspace/workspaceRecord'

export function initial_workspace(now: number, translate: Translate): Workspace {
  const project = new_project(now, translate)
  return { version: 1, projects: [project], activeId: project.id, catalog: [], plans: {} }
}
