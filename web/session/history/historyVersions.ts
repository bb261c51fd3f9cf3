// The active project's layout history from the page: a version restored as a new change, and the anchor.
import { plan_is_current } from '../../engine/core/fingerprint'
import type { Plan, Project } from '../../engine/core/model'
import { msg } from '../../engine/i18n/messages'
import { restore_version, set_history_anchor, type Workspace } from '../../engine/workspace'
import { activeOf } from '../shared/activeProject'
import { undo_entry, type UndoEntry } from '../shared/undoStack'

export const VERSION_RESTORED = msg('Версия восстановлена. Предыдущее состояние сохранено в истории.')
export const ANCHOR_SAVED = msg('Опорная база сохранена')

/** What the history versions need of the store. */
export interface HistoryHost {
  /** The last adopted workspace (the synchronous mirror). */
  workspace(): Workspace
  now(): number
  /** Commits a restored version as a new change; resolves true once it is adopted. */
  commit_restore(change: { project: Project; plan?: Plan; reason: string; restoredFrom: string }): Promise<boolean>
  /** Stores a workspace without a history entry or an undo step. */
  persist_workspace(workspace: Workspace): Promise<boolean>
  /** Stops the background run and drops a shown optimisation or axle-balancing result. */
  stop_runs(): void
  /** After a restore: one undo step back to `before`, and the layout shown from every step, nothing selected. */
  after_restore(before: UndoEntry): void
  notify(text: string): void
}

export function createHistoryVersions(host: HistoryHost) {
  /** Restores a version of the active project's history as a new change, with one undo step. */
  async function restore_history_version(entryId: string): Promise<boolean> {
    const workspace = host.workspace()
    const project = activeOf(workspace)
    const entry = workspace.histories?.[project.id]?.entries.find((e) => e.id === entryId)
    if (!entry) return false
    // A run still working, or a result shown, belongs to the state being replaced: neither may land on the restored one.
    host.stop_runs()
    // Undo goes back to the project as it was; a plan that no longer matched it is not brought back with it.
    const plan = workspace.plans[project.id]
    const before = undo_entry(project, plan_is_current(project, plan) ? plan : undefined)
    const request = restore_version(entry, project.id, host.now())
    const change: Parameters<HistoryHost['commit_restore']>[0] = { project: request.project, reason: request.reason, restoredFrom: request.restoredFrom }
    if (request.plan) change.plan = request.plan
    if (!(await host.commit_restore(change))) return false
    host.after_restore(before)
    host.notify(VERSION_RESTORED)
    return true
  }

  /** Marks a version as the reference: stored without a new entry or an undo step. */
  async function anchor_history_version(entryId: string): Promise<boolean> {
    const workspace = host.workspace()
    const project = activeOf(workspace)
    const history = workspace.histories?.[project.id]
    const anchored = history ? set_history_anchor(history, entryId) : null
    if (!anchored) return false
    if (!(await host.persist_workspace({ ...workspace, histories: { ...workspace.histories, [project.id]: anchored } }))) return false
    host.notify(ANCHOR_SAVED)
    return true
  }

  return { restore_history_version, anchor_history_version }
}
