// What the store hands every room: its state and the state member of a key, the workspace mirror and the
// controller, the change pipeline, the view's intents and the view effects of a change, the runs' port
// and the rooms made before. Each room takes what its own core type names of it. The page's view effects of
// the rooms' changes (the shown step, container and unit, the editor) are decided here, not in the rooms.
import type { Project } from '../../engine/core'
import type { CalculationHost } from '../calculation'
import { activeOf } from '../shared/activeProject'
import type { ChangeHost } from '../shared/changeHost'
import { EMPTY_UNDO, push_undo } from '../shared/undoStack'
import type { ViewEffects } from '../shared/viewEffects'
import type { CommitPipeline } from './pipeline'
import { LAYOUT_REJECTED } from './pipeline'
import type { PlannerDeps } from './plannerState'
import type { Slice } from './room'
import { NO_SHELL_ACTIONS, type ShellActions } from './shellActions'
import type { PlannerRooms, PlannerState } from './roomList'
import type { StoreCore, WorkspaceController } from './storeCore'
import type { ViewIntents } from './view'

export interface RoomCore {
  deps: PlannerDeps
  state(): PlannerState
  update(patch: Partial<PlannerState>): void
  /** Calls back after every change of the state. */
  subscribe(listener: () => void): () => void
  slice<K extends keyof PlannerState>(key: K): Slice<PlannerState[K]>
  /** The active project of the mirror. */
  activeProject(): Project
  controller: WorkspaceController
  notify(text: string, params?: Record<string, string | number>): void
  change: ChangeHost
  effects: ViewEffects
  pipeline: CommitPipeline
  view: ViewIntents
  /** The desktop shell's link opener and manual saver; without a shell they answer "unsupported". */
  shell_actions: ShellActions
  /** A layout failed its check: the pipeline's own refusal is shown. */
  refuse_layout(): void
  clear_undo(): void
  /** The port the calculation room makes the runs over. */
  calculation_host: CalculationHost
  room<K extends keyof PlannerRooms>(key: K): PlannerRooms[K]
}

/** The store's view effects that the runs and the rooms ask for. */
function viewEffects(core: StoreCore, view: ViewIntents): ViewEffects {
  const { state, update } = core
  const select_unit = (unitId: string | null) => view.set_view({ selection: unitId })
  return {
    stop_playback: view.stop_playback,
    show_all_steps: view.show_all_steps,
    select_unit,
    selected_unit: () => state().view.selection,
    shown_container: () => state().preferences.bin ?? 0,
    show_container: (index) => update({ preferences: { ...state().preferences, bin: index } }),
    show_editor(build, unitId) {
      update({ preferences: { ...state().preferences, editorOpen: true, editorBuild: build, mode: '3d' } })
      view.show_all_steps()
      select_unit(unitId)
    },
    after_restore: (before) =>
      update({ undo: push_undo(state().undo, before), view: { ...state().view, selection: null, step: 'all' }, preferences: { ...state().preferences, bin: 0 } }),
  }
}

/** The change pipeline, the edit guard, the undo stack and the notice, as every room sees them. */
function changeHost(core: StoreCore, pipeline: CommitPipeline): ChangeHost {
  const { state, update } = core
  return {
    workspace: () => core.mirror(),
    activeProject: () => activeOf(core.mirror()),
    workspaceEpoch: () => state().workspaceEpoch,
    can_edit: core.can_edit,
    commit_change: (project, plan, reason) => pipeline.commit_change(plan === undefined ? { project, reason } : { project, plan, reason }),
    push_undo: (entry) => update({ undo: push_undo(state().undo, entry) }),
    notify: (text) => core.notify(text),
  }
}

/** The runs' port. The pipeline clears its own flag just after the commit, so the wait for commits ends a task later. */
function calculationHost(core: StoreCore, change: ChangeHost, effects: ViewEffects, usage_event: (name: string) => void): CalculationHost {
  const { deps, update } = core
  return {
    ...change,
    commits_settled: async () => {
      await core.controller.settled()
      await new Promise<void>((resolve) => deps.timers.setTimeout(resolve, 0))
    },
    publish_run_state: (runs) => update({ runs }),
    stop_playback: effects.stop_playback,
    show_all_steps: effects.show_all_steps,
    show_calculated_plan(project: Project): void {
      effects.show_all_steps()
      const last = Math.max(0, project.equipment.count - 1)
      if (effects.shown_container() > last) effects.show_container(last)
      effects.select_unit(null)
    },
    usage_event,
  }
}

/** The rooms' core over the store's. */
export function createRoomCore(
  core: StoreCore,
  parts: { subscribe: RoomCore['subscribe']; pipeline: CommitPipeline; view: ViewIntents; room: RoomCore['room'] },
): RoomCore {
  const { deps, state, update } = core
  const change = changeHost(core, parts.pipeline)
  const effects = viewEffects(core, parts.view)
  return {
    deps,
    state,
    update,
    subscribe: parts.subscribe,
    slice: (key) => ({ state: () => state()[key], publish: (value) => update({ [key]: value } as Partial<PlannerState>) }),
    activeProject: () => activeOf(core.mirror()),
    controller: core.controller,
    notify: core.notify,
    change,
    effects,
    pipeline: parts.pipeline,
    view: parts.view,
    shell_actions: deps.shellActions ?? NO_SHELL_ACTIONS,
    refuse_layout: () => core.notify(LAYOUT_REJECTED),
    clear_undo: () => update({ undo: EMPTY_UNDO }),
    calculation_host: calculationHost(core, change, effects, (name) => void parts.room('usage').emit(name)),
    room: parts.room,
  }
}
