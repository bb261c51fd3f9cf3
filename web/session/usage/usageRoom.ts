// The usage room: the page load's first-run tracker, over the measurement host and the clock the page
// gives (without them it has no consent and sends nothing). It follows one project while that project
// stays active and the workspace keeps being stored.
import { createUsageTracker, type UsageTracker, type UsageTrackerPorts } from './usageTracker'

/** The store's state as the tracker compares it from one change to the next. */
interface Watched {
  workspace: { activeId: string }
  storageError: unknown
  workspaceEpoch: number
  recovery: { bootstrap: unknown }
}

/** What the tracker reads of the store. */
export interface UsageCore {
  deps: { usage?: UsageTrackerPorts }
  state(): Watched
  subscribe(listener: () => void): () => void
  activeProject(): { id: string }
  controller: { ready(): boolean }
}

const NO_MEASUREMENT: UsageTrackerPorts = { host: {}, now: () => 0 }

export interface UsageRoom extends UsageTracker {
  /** A first cargo row was committed for the active project. */
  cargo_added(): void
}

export const usageRoom = {
  key: 'usage' as const,
  create: (core: UsageCore): UsageRoom => {
    const tracker = createUsageTracker(core.deps.usage ?? NO_MEASUREMENT)
    let last = core.state()
    core.subscribe(() => {
      const now = core.state()
      const switched = now.workspace.activeId !== last.workspace.activeId && tracker.handle_for(now.workspace.activeId) === null
      const failed = now.storageError !== null && last.storageError === null
      const restored = now.workspaceEpoch !== last.workspaceEpoch && now.workspace !== last.workspace && now.recovery.bootstrap !== last.recovery.bootstrap
      if (switched || failed || restored || !core.controller.ready()) tracker.stop()
      last = now
    })
    return { ...tracker, cargo_added: () => tracker.handle_for(core.activeProject().id)?.cargoAdded() }
  },
}
