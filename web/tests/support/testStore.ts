// The planner store as tests, benchmarks and browser fixtures build it: the page's own codec and
// runs over the recovery port they pass, English texts left as their keys, no storage mirror,
// and a calculation worker that refuses to start unless `deps` gives one.
// Timers and the clock are read when called, so a test's fake timers drive the store. The store can
// also be started and seeded with a first project (and plans) as a first run makes it.
import type { Plan, Project } from '../../engine/core/model'
import { REASON_RECALCULATED } from '../../engine/workspace/changeReasons'
import { create_calculation } from '../../session/calculation'
import type { Experience } from '../../session/store/experience'
import { createPlannerStore, type CalculationsFactory, type PlannerDeps, type PlannerStore } from '../../session/store/store'
import type { RecoveryPort } from '../../session/recovery/recoveryPort'
import { pageWorkspaceCodec } from '../../engine/workspace/codec'
import type { WorkspaceFilePanel } from '../../session/files/dialogs'
import { open_dialog_of } from '../../session/store/dialogs'
import { FakeRecoveryStore } from './fakeRecoveryStore'

/** The real runs with a worker that is never expected to start. */
export const noCalculationWorker: CalculationsFactory = (host) =>
  create_calculation(host, {
    createWorker: () => {
      throw new Error('this store runs no calculation')
    },
  })

export function testStore(port: RecoveryPort, deps: Partial<PlannerDeps> = {}): PlannerStore {
  return createPlannerStore({
    port,
    filePort: null,
    codec: pageWorkspaceCodec,
    now: () => Date.now(),
    timers: {
      setTimeout: (callback, ms) => setTimeout(callback, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    },
    randomUUID: () => globalThis.crypto.randomUUID(),
    language: { current: () => 'en', load: async () => {}, set: async () => {} },
    translate: (text) => text,
    storage: null,
    reload: () => {},
    calculations: noCalculationWorker,
    ...deps,
  })
}

/** The workspace file panel the store's dialog register shows, or null. */
export function filePanel(store: PlannerStore): WorkspaceFilePanel | null {
  return open_dialog_of(store.getState().view, 'workspace-file')?.panel ?? null
}

/** A started store whose one project is `project`, made as a first run makes it; `deps.port` defaults to a fresh recovery double. */
export async function startedStore(project: Project, deps: Partial<PlannerDeps> = {}): Promise<PlannerStore> {
  const store = testStore(deps.port ?? new FakeRecoveryStore(), deps)
  await store.start()
  if (!(await store.start_first_project(project))) throw new Error('the first project was not stored')
  return store
}

/** A started store whose one project is `project`, shown in the given experience (the browser fixtures' start). */
export async function seededStore(project: Project, experience: Experience, deps: Partial<PlannerDeps> = {}): Promise<PlannerStore> {
  const store = await startedStore(project, deps)
  store.set_preferences({ plannerExperience: experience })
  return store
}

/** Commits `plan` for the active project as a calculation would, with its history entry; throws when refused. */
export async function storePlan(store: PlannerStore, plan: Plan, reason: string = REASON_RECALCULATED): Promise<void> {
  if (!(await store.commit_change({ project: store.active_project(), plan, reason }))) throw new Error('the plan was not stored')
}
