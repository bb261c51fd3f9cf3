// The shared plan versions' room: a version opened from a shared link becomes a local project.
import type { Workspace } from '../../engine/workspace'
import { createSharedVersions, type SharedVersionsHost } from './sharedVersions'

/** What the shared versions read and ask of the store. */
export interface SharedVersionsCore {
  deps: { now(): number; storage: SharedVersionsHost['storage'] }
  change: { workspace(): Workspace }
  pipeline: { persist_workspace(workspace: Workspace): Promise<boolean> }
  refuse_layout(): void
  clear_undo(): void
}

export const sharedVersionsRoom = {
  key: 'sharedVersions' as const,
  create: (core: SharedVersionsCore) =>
    createSharedVersions({
      workspace: () => core.change.workspace(),
      storage: core.deps.storage,
      now: () => core.deps.now(),
      persist_workspace: (workspace) => core.pipeline.persist_workspace(workspace),
      refuse_layout: () => core.refuse_layout(),
      clear_undo: () => core.clear_undo(),
    }),
}
