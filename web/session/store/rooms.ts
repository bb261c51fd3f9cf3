// The ports the store gives its rooms: the packing runs (CalculationHost) and the rooms whose changes it
// commits (transport, pallets, securing, editor, fleet selection, the assistant's proposal), each built over
// its own port. The page's view effects of those changes (the shown step, container and unit, the editor)
// are decided here, not in the rooms.
import type { Project } from '../../engine/core'
import { accept_ai_proposal, type AiCandidate } from '../assistant/aiProposal'
import type { Calculation, CalculationHost } from '../calculation'
import { create_editor } from '../editor/editorEdits'
import { FleetFlow } from '../fleet/fleetFlow'
import { open_dialog_of } from './dialogs'
import { create_pallet_edits } from '../pallets/palletEdits'
import { create_securing } from '../securing/securingEdits'
import type { ChangeHost } from '../shared/changeHost'
import { push_undo } from '../shared/undoStack'
import { create_transport } from '../transport/transportEdits'
import type { CommitPipeline } from './pipeline'
import { activeOf } from '../shared/activeProject'
import type { StoreCore } from './storeCore'
import type { ViewIntents } from './view'

/** The store's view effects that the runs and the rooms ask for. */
function viewEffects(core: StoreCore, view: ViewIntents) {
  const { state, update } = core
  const select_unit = (unitId: string | null) => view.setView({ selection: unitId })
  const show_container = (index: number) => update({ preferences: { ...state().preferences, bin: index } })
  return {
    stop_playback: view.stop_playback,
    show_all_steps: view.show_all_steps,
    select_unit,
    selected_unit: () => state().view.selection,
    shown_container: () => state().preferences.bin ?? 0,
    show_container,
    /** Opens the 3D editor (in "add" mode when `build`) and switches the view to 3D. */
    show_editor(build: boolean, unitId: string | null): void {
      update({ preferences: { ...state().preferences, editorOpen: true, editorBuild: build, mode: '3d' } })
      view.show_all_steps()
      select_unit(unitId)
    },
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
export function calculationHost(core: StoreCore, pipeline: CommitPipeline, view: ViewIntents): CalculationHost {
  const { deps, update } = core
  const effects = viewEffects(core, view)
  return {
    ...changeHost(core, pipeline),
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
    usage_event: (name) => deps.usageEvent?.(name),
  }
}

/** The rooms whose changes the store commits, each over its own port. */
export function createRooms(core: StoreCore, pipeline: CommitPipeline, view: ViewIntents, runs: Calculation) {
  const change = changeHost(core, pipeline)
  const effects = viewEffects(core, view)
  const now = () => core.deps.now()
  const runControl = { stop_runs: () => runs.stop_runs(), clear_results: () => runs.clear_results() }
  const close_fleet_dialog = () => view.close_dialog_of('fleet')
  const fleet = new FleetFlow({
    ...change,
    runs_busy: () => runs.state.busy,
    stop_runs: runControl.stop_runs,
    stop_playback: effects.stop_playback,
    open_fleet_dialog: () => view.open_dialog({ kind: 'fleet' }),
    close_fleet_dialog,
    fleet_dialog_open: () => open_dialog_of(core.state().view, 'fleet') !== null,
    show_applied_fleet(): void {
      effects.show_container(0)
      effects.show_all_steps()
      effects.select_unit(null)
    },
    now,
  })
  const proposalHost = {
    ...change,
    stop_runs: runControl.stop_runs,
    close_fleet_dialog,
    select_unit: effects.select_unit,
    now,
  }
  return {
    fleet,
    transport: create_transport({
      ...change,
      edit_project: (patch) => pipeline.edit_project(patch),
      stop_runs: runControl.stop_runs,
      calculate_plan: (project) => runs.calculate_plan(project),
      shown_container: effects.shown_container,
      show_container: effects.show_container,
      now,
    }),
    palletEdits: create_pallet_edits({ ...change, edit_project: (patch) => pipeline.edit_project(patch) }),
    securing: create_securing({ ...change, now }),
    editor: create_editor({ ...change, ...runControl, ...effects, optimising: () => runs.state.optimising, now }),
    accept_ai_proposal: (candidate: AiCandidate, baseStateKey: string) => accept_ai_proposal(proposalHost, candidate, baseStateKey),
  }
}

export type Rooms = ReturnType<typeof createRooms>
