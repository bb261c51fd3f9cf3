// The browser fixtures' store and mount: the planner store over a recovery store double, seeded with the
// fixture's project as a first run makes it, and the real connectors mounted inside the providers the page
// gives them. What the suites read back is recorded from the store's own state.
import type { ReactNode } from 'react'
import type { Plan, Project } from '../../engine/core/model'
import { t } from '../../engine/i18n'
import { REASON_RECALCULATED } from '../../engine/workspace/changeReasons'
import { create_calculation } from '../../session/calculation'
import type { Experience } from '../../session/store/experience'
import type { CalculationsFactory, PlannerDeps, PlannerStore } from '../../session/store/store'
import { WorkspaceFiles } from '../../ui/files/WorkspaceFiles'
import { HostActionsProvider, NO_HOST_ACTIONS, type HostActions } from '../../ui/kit/hostActions'
import { PlannerProvider, usePlanner } from '../../ui/kit/usePlanner'
import { FakeWorker } from './calculationHost'
import { FakeRecoveryStore } from './fakeRecoveryStore'
import { testStore } from './testStore'

/** A started store whose one project is `project`, shown in the given experience. */
export async function seededStore(project: Project, experience: Experience, deps: Partial<PlannerDeps> = {}): Promise<PlannerStore> {
  const store = testStore(new FakeRecoveryStore(), deps)
  await store.start()
  if (!(await store.start_first_project(project))) throw new Error('the fixture project was not stored')
  store.setPreferences({ plannerExperience: experience })
  return store
}

/** Commits `plan` for the active project as a calculation would, with its history entry; throws when refused. */
export async function storePlan(store: PlannerStore, plan: Plan, reason: string = REASON_RECALCULATED): Promise<void> {
  if (!(await store.commit_change({ project: store.getActiveProject(), plan, reason }))) throw new Error('the fixture plan was not stored')
}

/** A search request as the runs post it to their worker. */
export interface SearchRequest {
  operation: string
  project: Project
  current: Plan
}

export interface ScriptedRuns {
  calculations: CalculationsFactory
  /** The operation of every request posted, and whether its worker has been terminated since. */
  requests: () => { operation: string; terminated: boolean }[]
}

/**
 * The real runs over scripted packing workers: `answer` gets each worker and the request posted to it, a
 * task later, and replies through `worker.reply` as the worker would, now or when the test says.
 */
export function scriptedRuns(answer: (worker: FakeWorker, request: SearchRequest) => void): ScriptedRuns {
  const posted: { worker: FakeWorker; operation: string }[] = []
  const calculations: CalculationsFactory = (host) =>
    create_calculation(host, {
      createWorker: () => {
        const worker = new FakeWorker()
        worker.postMessage = (message) => {
          const request = message as SearchRequest
          posted.push({ worker, operation: request.operation })
          setTimeout(() => answer(worker, request), 0)
        }
        return worker
      },
    })
  return { calculations, requests: () => posted.map(({ worker, operation }) => ({ operation, terminated: worker.terminated })) }
}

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

/** The store, the host actions and the workspace file actions around the connectors. */
export function FixtureRoot({ store, host = NO_HOST_ACTIONS, children }: { store: PlannerStore; host?: HostActions; children: ReactNode }) {
  return (
    <PlannerProvider store={store}>
      <HostActionsProvider value={host}>
        <WorkspaceFiles hostClose platform="linux">
          {children}
        </WorkspaceFiles>
      </HostActionsProvider>
    </PlannerProvider>
  )
}
