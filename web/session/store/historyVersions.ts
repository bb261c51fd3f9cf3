// The active project's layout history from the page: a version restored as a new change, and the anchor.
import { msg } from '../../engine/i18n/messages'
import { restore_version, set_history_anchor, type LayoutHistory } from '../../engine/workspace'
import type { CommitPipeline } from './pipeline'
import { activeOf } from '../shared/activeProject'
import type { CommitRequest } from './plannerState'
import type { StoreCore } from './storeCore'
import { push_undo, undo_entry } from '../shared/undoStack'

export const VERSION_RESTORED = msg('Версия восстановлена. Предыдущее состояние сохранено в истории.')
export const ANCHOR_SAVED = msg('Опорная база сохранена')

export function createHistoryVersions(core: StoreCore, pipeline: CommitPipeline) {
  const { state, update, mirror } = core

  /** Restores a version of the active project's history as a new change, with one undo step. */
  async function restore_history_version(entryId: string): Promise<boolean> {
    const project = activeOf(mirror())
    const entry = mirror().histories?.[project.id]?.entries.find((e) => e.id === entryId)
    if (!entry) return false
    const before = undo_entry(project, mirror().plans[project.id])
    const request = restore_version(entry, project.id, core.deps.now())
    const commit: CommitRequest = { project: request.project, reason: request.reason, restoredFrom: request.restoredFrom }
    if (request.plan) commit.plan = request.plan
    if (!(await pipeline.commit_change(commit))) return false
    update({ undo: push_undo(state().undo, before), view: { ...state().view, selection: null, step: 'all' }, preferences: { ...state().preferences, bin: 0 } })
    core.notify(VERSION_RESTORED)
    return true
  }

  /** Marks a version as the reference: stored without a new entry or an undo step. */
  async function anchor_history_version(entryId: string): Promise<boolean> {
    const project = activeOf(mirror())
    const history = mirror().histories?.[project.id]
    const anchored = history ? set_history_anchor(history, entryId) : null
    if (!anchored) return false
    if (!(await pipeline.persist_workspace({ ...mirror(), histories: { ...mirror().histories, [project.id]: anchored } }))) return false
    core.notify(ANCHOR_SAVED)
    return true
  }

  return { restore_history_version, anchor_history_version }
}
