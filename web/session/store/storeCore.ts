// What the store's own modules share: the state cell, the synchronous workspace mirror, the controller, the
// edit guard, the notice and the runs (the calculation room, made with the rooms, so read through a
// function); and the state's members that no room owns, as a store starts with them.
import { DEFAULT_PREFERENCES, type LanguageCode, type Preferences } from '../../engine/core'
import type { Workspace } from '../../engine/workspace'
import { IDLE_RUN_STATE } from '../calculation'
import { controller_takes_edits, type ControllerState, type createWorkspaceController } from '../recovery/recoveryController'
import { EMPTY_UNDO, type UndoEntry } from '../shared/undoStack'
import { readMirror } from './autoCalculation'
import { resolve_experience } from './experience'
import type { PlannerDeps, StoreState } from './plannerState'
import type { PlannerRooms, PlannerState } from './roomList'
import { INITIAL_VIEW } from './view'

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
  /** The packing runs: the calculation room, made with the rooms. */
  calculation(): PlannerRooms['calculation']
  /** Follows every adopted workspace: a fleet selection whose snapshot no longer matches closes, and so do the details of a gone pallet row. */
  after_adopt(): void
  /** Follows an undo (`forward` false) or a redo of an undo entry. */
  after_step(entry: UndoEntry, forward: boolean): void
}

/** Edits are taken: no update is being applied, no save is under way and the controller takes them. */
export function edits_allowed(s: Pick<PlannerState, 'updates' | 'savingInProgress' | 'recovery'>, recovery: ControllerState = s.recovery): boolean {
  return !s.updates.applying && !s.savingInProgress && controller_takes_edits(recovery)
}

function defaultPreferences(language: LanguageCode, editorOpen: boolean): Preferences {
  return { ...structuredClone(DEFAULT_PREFERENCES), language, editorOpen }
}

/** The members of the state the store itself keeps, at the start: the seed workspace, nothing stored yet. */
export function core_state(deps: PlannerDeps, workspace: Workspace) {
  return {
    workspace,
    workspaceEpoch: 0,
    savingInProgress: false,
    initialStorageError: null,
    storageError: null,
    encrypted: false,
    lastSavedAt: null,
    undo: EMPTY_UNDO,
    preferences: defaultPreferences(deps.language.current(), deps.editorAtStart === true),
    autoCalcDecision: null,
    experience: resolve_experience('pending', undefined, readMirror(deps.storage)),
    notice: null,
    runs: IDLE_RUN_STATE,
    view: INITIAL_VIEW,
  } satisfies StoreState
}
