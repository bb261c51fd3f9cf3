// The layout history's room: restoring a version of the active project, marking the reference, and keeping the
// earlier versions in a file when they fill the workspace.
import type { Workspace } from '../../engine/workspace/workspaceRecord'
import type { WorkspaceSnapshot } from '../../engine/workspace/snapshot'
import type { ChangeHost } from '../shared/changeHost'
import type { ViewEffects } from '../shared/viewEffects'
import { createHistoryVersions, type HistoryHost } from './historyVersions'
import { createVersionsFile } from './earlierVersionsInFile'

/** What the history room reads and asks of the store. */
export interface HistoryCore {
  deps: { now(): number; translate(text: string): string }
  change: ChangeHost
  effects: ViewEffects
  pipeline: { commit_change: HistoryHost['commit_restore']; persist_workspace(workspace: Workspace): Promise<boolean> }
  room(key: 'calculation'): { stop_runs(): void }
  controller: {
    saveToNewFile(name: string): Promise<{ status: string; code?: string }>
    snapshot(): WorkspaceSnapshot
    restoreSnapshot(snapshot: WorkspaceSnapshot): Promise<void>
    getState(): { fileName: string }
  }
  notify(text: string, params?: Record<string, string | number>): void
}

export const historyRoom = {
  key: 'history' as const,
  create: (core: HistoryCore) => ({
    ...createHistoryVersions({
      workspace: () => core.change.workspace(),
      now: () => core.deps.now(),
      commit_restore: (change) => core.pipeline.commit_change(change),
      persist_workspace: (workspace) => core.pipeline.persist_workspace(workspace),
      stop_runs: () => core.room('calculation').stop_runs(),
      after_restore: (before) => core.effects.after_restore(before),
      notify: (text) => core.change.notify(text),
    }),
    ...createVersionsFile({
      saveToNewFile: (name) => core.controller.saveToNewFile(name),
      translate: (text) => core.deps.translate(text),
      snapshot: () => core.controller.snapshot(),
      fileName: () => core.controller.getState().fileName,
      restore: (snapshot) => core.controller.restoreSnapshot(snapshot),
      notify: (text, params) => core.notify(text, params),
    }),
  }),
}
