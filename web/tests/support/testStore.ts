// The planner store as tests, benchmarks and browser fixtures build it: the page's own codec and
// runs over the recovery port they pass, English texts left as their keys, no storage mirror, every
// confirmation answered yes, and a calculation worker that refuses to start unless `deps` gives one.
// Timers and the clock are read when called, so a test's fake timers drive the store.
import { create_calculation } from '../../session/calculation'
import { createPlannerStore, type CalculationsFactory, type PlannerDeps, type PlannerStore } from '../../session/store/store'
import type { RecoveryPort } from '../../session/recovery/recoveryPort'
import { pageWorkspaceCodec } from '../../engine/workspace/codec'
import type { WorkspaceFilePanel } from '../../session/files/dialogs'
import { open_dialog_of } from '../../session/store/dialogs'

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
    confirm: () => true,
    reload: () => {},
    calculations: noCalculationWorker,
    ...deps,
  })
}

/** The workspace file panel the store's dialog register shows, or null. */
export function filePanel(store: PlannerStore): WorkspaceFilePanel | null {
  return open_dialog_of(store.getState().view, 'workspace-file')?.panel ?? null
}
