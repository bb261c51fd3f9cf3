// The store's port for a change of the active project: the present it is checked against, the edit guard,
// the change pipeline, the undo stack and the notice. Every room that commits a change takes this port, with
// what it needs of its own added; the store implements it, and no room reaches the store otherwise.
import type { Plan, Project } from '../../engine/core/model'
import type { Workspace } from '../../engine/workspace/workspaceRecord'
import type { UndoEntry } from './undoStack'

/** The cargo catalogue a change brings along with its project. */
export interface CatalogChange {
  catalog: Workspace['catalog']
  catalogIdentity?: Workspace['catalogIdentity']
}

export interface ChangeHost {
  /** The last adopted workspace (the synchronous mirror), read afresh on every call. */
  workspace(): Workspace
  /** The project whose id is `activeId`, else the first project. */
  activeProject(): Project | undefined
  workspaceEpoch(): number
  /** False while a commit runs, an update is being applied or the recovery controller refuses edits. */
  can_edit(): boolean
  /** The change pipeline; resolves true once the new workspace is committed and adopted. */
  commit_change(project: Project, plan: Plan | undefined, reason: string): Promise<boolean>
  /** Appends to the undo stack (cut to the last 29 first) and clears the redo list. */
  push_undo(entry: UndoEntry): void
  /** Shows the one transient notice; `text` is a source-language text with its values filled in. */
  notify(text: string): void
}

/** The active project and its stored plan, or nothing when there is no project. */
export function present(host: Pick<ChangeHost, 'activeProject' | 'workspace'>): { project: Project; plan: Plan | undefined } | null {
  const project = host.activeProject()
  return project ? { project, plan: host.workspace().plans[project.id] } : null
}
