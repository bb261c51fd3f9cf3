// The workspace without the earlier versions of its layout histories, for when they no longer fit beside the
// next change: the user keeps them in a saved file first, and the workspace goes on with each project's
// current version and its anchor. The kept entries keep their ids and numbers, so numbering goes on where it
// was; a kept entry's link to the version it restored is dropped with that version.
import type { LayoutHistory } from './history'
import type { Workspace } from './workspaceRecord'

const keptIds = (history: LayoutHistory) => new Set([history.currentId, ...(history.anchorId === undefined ? [] : [history.anchorId])])

/** Whether the history holds entries besides its current version and its anchor. */
export function has_earlier_versions(history: LayoutHistory): boolean {
  return history.entries.length > keptIds(history).size
}

/** The history with only its anchor and its current version, in their order; the same object when nothing goes. */
export function without_earlier_versions(history: LayoutHistory): LayoutHistory {
  if (!has_earlier_versions(history)) return history
  const kept = keptIds(history)
  const entries = history.entries
    .filter((entry) => kept.has(entry.id))
    .map((entry) => {
      if (entry.restoredFrom === undefined || kept.has(entry.restoredFrom)) return entry
      const { restoredFrom: _gone, ...rest } = entry
      return rest
    })
  return history.anchorId === undefined ? { entries, currentId: history.currentId } : { entries, currentId: history.currentId, anchorId: history.anchorId }
}

/** Whether any project's history holds earlier versions. */
export function workspace_has_earlier_versions(workspace: Workspace): boolean {
  return Object.values(workspace.histories ?? {}).some(has_earlier_versions)
}

/** The workspace with every history cut to its anchor and current version. */
export function workspace_without_earlier_versions(workspace: Workspace): Workspace {
  if (!workspace.histories || !workspace_has_earlier_versions(workspace)) return workspace
  const histories = Object.fromEntries(Object.entries(workspace.histories).map(([id, history]) => [id, without_earlier_versions(history)]))
  return { ...workspace, histories }
}
