// What the store's modules share: the state cell, the synchronous workspace mirror, the controller, the
// edit guard, the notice and the runs (created last, so read through a function).
import type { Workspace } from '../../engine/workspace'
import type { Calculation } from '../calculation'
import type { createWorkspaceController } from '../recovery/recoveryController'
import type { PlannerDeps, PlannerState } from './plannerState'

export type WorkspaceController = ReturnType<typeof createWorkspaceController>

export interface StoreCore {
  deps: PlannerDeps
  state(): PlannerState
  update(patch: Partial<PlannerState>): void
  /** The mirror: what every operation reads, replaced in the same step as the rendered workspace. */
  mirror(): Workspace
  setMirror(workspace: Workspace): void
  controller: WorkspaceController
  can_edit(): boolean
  notify(text: string, params?: Record<string, string | number>): void
  calculations(): Calculation
  /** Follows every adopted workspace: a fleet selection whose snapshot no longer matches closes. */
  after_adopt(): void
}
