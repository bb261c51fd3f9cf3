// The browser fixtures' mount: the real connectors inside the providers the page gives them, over a store
// seeded through testStore.ts. What the suites read back is recorded from the store's own state.
import type { ReactNode } from 'react'
import { t } from '../../engine/i18n'
import type { PlannerStore } from '../../session/store/store'
import { WorkspaceFiles } from '../../ui/files/WorkspaceFiles'
import { PlannerProvider, usePlanner } from '../../ui/kit/usePlanner'

/** Calls `record` with each new value `select` reads from the store, the current one excluded. */
export function recordChanges<T>(store: PlannerStore, select: (store: PlannerStore) => T, record: (value: T) => void): void {
  let last = select(store)
  store.subscribe(() => {
    const next = select(store)
    if (next === last) return
    last = next
    record(next)
  })
}

/** The text of every notice the store shows, in order, as its key. */
export function recordedNotices(store: PlannerStore): string[] {
  const texts: string[] = []
  recordChanges(
    store,
    (s) => s.getState().notice,
    (notice) => {
      if (notice) texts.push(notice.text)
    },
  )
  return texts
}

/** The store's notice, translated, where the page shows its toast. */
export function NoticeLine() {
  const notice = usePlanner((s) => s.notice)
  return (
    <p role="status" data-testid="notice">
      {notice ? t(notice.text, notice.params) : ''}
    </p>
  )
}

/** The store and the workspace file actions around the connectors; the shell's actions are the store's. */
export function FixtureRoot({ store, children }: { store: PlannerStore; children: ReactNode }) {
  return (
    <PlannerProvider store={store}>
      <WorkspaceFiles hostClose>{children}</WorkspaceFiles>
    </PlannerProvider>
  )
}
