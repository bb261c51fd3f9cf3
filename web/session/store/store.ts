// The planner's one store: the state cell, the store's own modules (the commit pipeline in pipeline.ts, the
// project and workspace switches in projects.ts, the notice, the view slice and its intents, the experience
// and automatic calculation), the rooms' core over them, and the rooms, made in one ordered list over that
// core. Components read it through selectors and change it only through the operations it returns.
import { plan_is_current } from '../../engine/core/fingerprint'
import { format_rfc3339_utc, type LanguageCode, type Preferences } from '../../engine/core'
import type { Workspace } from '../../engine/workspace'
import { createWorkspaceController, refused_while_saving } from '../recovery/recoveryController'
import { createExperience } from './autoCalculation'
import { ROOMS, type PlannerState } from './roomList'
import type { Experience } from './experience'
import { initial_workspace } from './initialWorkspace'
import { createNotices } from './notices'
import { observable } from './observable'
import { createCommitPipeline } from './pipeline'
import { activeOf } from '../shared/activeProject'
import type { PlannerDeps } from './plannerState'
import { createProjectStarts, createProjectSwitches } from './projects'
import { room_register, room_states } from './room'
import { createRoomCore } from './roomCore'
import { core_state, edits_allowed, type StoreCore } from './storeCore'
import { shell_intents } from './shellActions'
import { createViewIntents, type ViewState } from './view'
import type { FlowOutcome } from '../files/fileFlows'

export { CHANGED_IN_ANOTHER_TAB, HISTORY_NOT_SAVED, LAYOUT_REJECTED, ORIGINAL_STORAGE_DAMAGED } from './pipeline'
export { ANCHOR_SAVED, VERSION_RESTORED } from '../history/historyVersions'
export { NOTICE_MS, type Notice } from './notices'
export { AUTO_CALCULATION_DELAY_MS } from './autoCalculation'
export type { CalculationsFactory, CommitRequest, LanguagePort, PlannerDeps, StorageError, StoreState } from './plannerState'
export type { PlannerRooms, PlannerState } from './roomList'
export type { CargoDialog, PlannerDialog, ShapeFilter, ShownStep, ViewState } from './view'

export type PlannerStore = ReturnType<typeof createPlannerStore>

export function createPlannerStore(deps: PlannerDeps) {
  const initial = initial_workspace(deps.now(), deps.translate)
  const first: PlannerState = { ...core_state(deps, initial), ...room_states(ROOMS) }
  const cell = observable<PlannerState>(first)
  let mirror = initial
  const state = () => cell.get()
  const update = (patch: Partial<PlannerState>) => cell.set({ ...cell.get(), ...patch })
  const setView = (patch: Partial<ViewState>) => update({ view: { ...state().view, ...patch } })
  const register = room_register<typeof ROOMS>()

  const notices = createNotices({ notice: () => state().notice, setNotice: (notice) => update({ notice }), timers: deps.timers })

  const controller = createWorkspaceController({
    port: deps.port,
    filePort: deps.filePort,
    codec: deps.codec,
    now: deps.now,
    randomUUID: deps.randomUUID,
    timers: deps.timers,
    app: {
      getWorkspace: () => mirror,
      getPreferences: () => state().preferences,
      getAiSettings: () => state().ai.settings,
      getConversations: () => state().ai.conversations,
      aiRequestPending: () => register.room('assistant').reply_pending(),
      onRestore: async (snapshot, encrypted, source) => {
        await switches.restore_workspace(snapshot, encrypted, source)
        // An opened file commits its copy before it is restored, so the experience was last resolved with the
        // preference shown before it; it follows the restored preference now.
        experience.refreshExperience()
        register.room('sharedVersions').forget_shared_links()
      },
      onValidateStorage: () => {},
      onProtectionChange: (encrypted) => update({ encrypted, storageError: null }),
      onNotice: (text) => notices.notify(text),
      translate: deps.translate,
      reload: deps.reload,
      // The view intents are made further down; the controller shows no panel before the page starts it.
      showPanel: (panel) => (panel === null ? view.close_dialog_of('workspace-file') : view.open_dialog({ kind: 'workspace-file', panel })),
      confirmReplaceCopy: (target) => register.room('leave').confirm_replace_copy(target),
      get initialStorageError() {
        return state().initialStorageError
      },
    },
  })
  update({ recovery: controller.getState() })

  const core: StoreCore = {
    deps,
    state,
    update,
    mirror: () => mirror,
    setMirror: (workspace: Workspace) => {
      mirror = workspace
    },
    controller,
    can_edit: () => edits_allowed(state(), controller.getState()),
    notify: notices.notify,
    calculation: () => register.room('calculation'),
    after_adopt: () => {
      register.made('fleet')?.check_fleet_dialog()
      register.made('pallets')?.close_gone_details()
    },
    after_step: (entry, forward) => {
      if (entry.aiTurnId !== undefined) register.made('assistant')?.mark_applied(entry.project.id, entry.aiTurnId, forward)
    },
  }

  const pipeline = createCommitPipeline(core)
  const switches = createProjectSwitches(core, pipeline)
  const experience = createExperience(core)

  function setPreferences(patch: Partial<Preferences>): void {
    // Choosing what is already chosen (the shown tab, the shown container) changes nothing: the workspace
    // must not count as waiting for its copy, or a file just opened would ask about unsaved changes.
    const present = state().preferences
    if (Object.entries(patch).every(([key, value]) => JSON.stringify(present[key as keyof Preferences]) === JSON.stringify(value))) return
    update({ preferences: { ...present, ...patch } })
    experience.refreshExperience()
    controller.noteChange()
  }

  const view = createViewIntents({
    view: () => state().view,
    setView,
    setPreferences,
    activeProject: () => activeOf(mirror),
    firstRun: () => state().experience.firstRun,
    currentPlacements: () => {
      const project = activeOf(mirror)
      const plan = mirror.plans[project.id]
      return plan_is_current(project, plan) ? plan!.placements : []
    },
  })

  // The rooms are made over their core, in their order; each is reached under its key.
  const roomCore = createRoomCore(core, { subscribe: cell.subscribe, pipeline, view, room: register.room })
  const rooms = register.fold(ROOMS, roomCore)
  const starts = createProjectStarts(core, { switches, view, usage: rooms.usage })

  /** Switches the interface language; the preference follows once the dictionary is in use. */
  async function setLanguage(language: LanguageCode): Promise<void> {
    await deps.language.set(language)
    setPreferences({ language })
  }

  /** Picks a workspace file through the host's dialog, once the unsaved changes are saved or given up. */
  async function open_workspace(): Promise<FlowOutcome> {
    if (controller.getState().busy) return { status: 'cancelled' }
    if ((await rooms.leave.confirm_leave('open')).decision !== 'proceed') return { status: 'cancelled' }
    return controller.open()
  }

  controller.subscribe(experience.onControllerChange)

  return {
    getState: state,
    subscribe: cell.subscribe,
    workspace: () => mirror,
    active_project: () => activeOf(mirror),
    ...rooms,
    can_edit: core.can_edit,
    /** True, with the wait notice, while edits are held for a save or a read under way. */
    refused_while_saving: () => refused_while_saving(core),
    ...pipeline,
    ...switches,
    ...starts,
    ...view,
    set_preferences: setPreferences,
    set_language: setLanguage,
    /** Now as the project records store it. */
    timestamp: () => format_rfc3339_utc(deps.now()),
    now: () => deps.now(),
    notify: notices.notify,
    /** A notice of what is still to come, shown until the returned release. */
    hold_notice: notices.hold,
    dismiss_notice: notices.dismissNotice,
    experience: (): Experience => state().experience.experience,
    /** Exports the loading instructions, from whichever page is shown. */
    export_instructions: rooms.exports.export_instructions,
    open_workspace,
    /** Opens a link outside the program, saves a bundled manual. */
    shell_actions: shell_intents(roomCore.shell_actions),
    /** Reads the recovery copy and restores it; the page calls this once. */
    start: () => controller.bootstrap(),
  }
}
