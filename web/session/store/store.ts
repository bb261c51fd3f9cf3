// The planner's one store, assembled from its own modules (the commit pipeline in pipeline.ts, the project and
// workspace switches in projects.ts, the notice, the view slice and its intents, the experience and automatic
// calculation) and from the session rooms, each built here over its own port: the history versions, the shared
// plan versions, the AI settings and the rest (rooms.ts). Components read it through selectors and change it
// only through the operations it returns.
import { plan_is_current } from '../../engine/core/fingerprint'
import { DEFAULT_PREFERENCES, format_rfc3339_utc, type LanguageCode, type Preferences } from '../../engine/core'
import type { Workspace } from '../../engine/workspace'
import { default_ai_settings, empty_ai_conversations } from '../../engine/workspace'
import { createWorkspaceController, type ControllerState } from '../recovery/recoveryController'
import { IDLE_RUN_STATE, type Calculation } from '../calculation'
import { createAiKey, INITIAL_AI_KEY } from '../aiKey/aiKeySession'
import { createAssistantSession, INITIAL_ASSISTANT } from '../assistant/assistantSession'
import { createDocumentImport, INITIAL_DOCUMENT_IMPORT } from '../documentImport/documentImportSession'
import { createAiSettings } from '../assistant/aiSettings'
import { createExperience, readMirror } from './autoCalculation'
import { resolve_experience, type Experience } from './experience'
import { createHistoryVersions } from '../history/historyVersions'
import { createSharedVersions } from '../cloudShare/sharedVersions'
import { initial_workspace } from './initialWorkspace'
import { createNotices } from './notices'
import { observable } from './observable'
import { createCommitPipeline, LAYOUT_REJECTED } from './pipeline'
import { activeOf } from '../shared/activeProject'
import type { PlannerDeps, PlannerState } from './plannerState'
import { createProjectSwitches } from './projects'
import { calculationHost, createRooms, type Rooms } from './rooms'
import type { StoreCore } from './storeCore'
import { EMPTY_UNDO, push_undo } from '../shared/undoStack'
import { createViewIntents, INITIAL_VIEW, type ViewState } from './view'
import { createDialogRuns, IDLE_DIALOG_RUNS } from './dialogRuns'
import { open_dialog_of } from './dialogs'
import { createCloudSlice, INITIAL_CLOUD_STATE } from '../cloud/cloudSlice'
import { createLeaveQuestion } from '../files/leaveQuestion'
import type { FlowOutcome } from '../files/fileFlows'
import { IDLE as NO_QUESTION } from '../files/unsavedChanges'
import { NO_SHELL_ACTIONS } from './shellActions'
import { createExports, IDLE_EXPORTS } from '../exports/exportsSlice'
import { createUpdates, INITIAL_UPDATES } from '../updates/updatesSlice'

export { CHANGED_IN_ANOTHER_TAB, HISTORY_NOT_SAVED, LAYOUT_REJECTED, ORIGINAL_STORAGE_DAMAGED } from './pipeline'
export { ANCHOR_SAVED, VERSION_RESTORED } from '../history/historyVersions'
export { NOTICE_MS, type Notice } from './notices'
export { AUTO_CALCULATION_DELAY_MS } from './autoCalculation'
export type { CalculationsFactory, CommitRequest, LanguagePort, PlannerDeps, PlannerState, StorageError } from './plannerState'
export type { CargoDialog, PlannerDialog, ShapeFilter, ShownStep, ViewState } from './view'

function defaultPreferences(language: LanguageCode): Preferences {
  return { ...structuredClone(DEFAULT_PREFERENCES), language }
}

export type PlannerStore = ReturnType<typeof createPlannerStore>

export function createPlannerStore(deps: PlannerDeps) {
  const initial = initial_workspace(deps.now(), deps.translate)
  const cell = observable<PlannerState>({
    workspace: initial,
    workspaceEpoch: 0,
    savingInProgress: false,
    updateApplying: false,
    reportExporting: false,
    exports: IDLE_EXPORTS,
    initialStorageError: null,
    storageError: null,
    encrypted: false,
    lastSavedAt: null,
    undo: EMPTY_UNDO,
    preferences: defaultPreferences(deps.language.current()),
    ai: { settings: default_ai_settings(), conversations: empty_ai_conversations() },
    autoCalcDecision: null,
    experience: resolve_experience('pending', undefined, readMirror(deps.storage)),
    notice: null,
    runs: IDLE_RUN_STATE,
    view: INITIAL_VIEW,
    recovery: null as unknown as ControllerState,
    ...IDLE_DIALOG_RUNS,
    cloud: INITIAL_CLOUD_STATE,
    aiKey: INITIAL_AI_KEY,
    assistant: INITIAL_ASSISTANT,
    documentImport: INITIAL_DOCUMENT_IMPORT,
    updates: INITIAL_UPDATES,
  })
  let mirror = initial
  const state = () => cell.get()
  const update = (patch: Partial<PlannerState>) => cell.set({ ...cell.get(), ...patch })
  const setView = (patch: Partial<ViewState>) => update({ view: { ...state().view, ...patch } })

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
      aiRequestPending: () => assistant.reply_pending(),
      onRestore: async (snapshot, encrypted, source) => {
        await switches.restore_workspace(snapshot, encrypted, source)
        // An opened file commits its copy before it is restored, so the experience was last resolved with the
        // preference shown before it; it follows the restored preference now.
        experience.refreshExperience()
        shared.forget_shared_links()
      },
      onValidateStorage: () => {},
      onProtectionChange: (encrypted) => update({ encrypted, storageError: null }),
      onNotice: (text) => notices.notify(text),
      translate: deps.translate,
      reload: deps.reload,
      // The view intents are made further down; the controller shows no panel before the page starts it.
      showPanel: (panel) => (panel === null ? view.close_dialog_of('workspace-file') : view.open_dialog({ kind: 'workspace-file', panel })),
      get initialStorageError() {
        return state().initialStorageError
      },
    },
  })
  update({ recovery: controller.getState() })

  let calculations: Calculation | null = null
  let rooms: Rooms | null = null
  const core: StoreCore = {
    deps,
    state,
    update,
    mirror: () => mirror,
    setMirror: (workspace: Workspace) => {
      mirror = workspace
    },
    controller,
    can_edit: () => !state().updateApplying && !state().savingInProgress && controller.canEdit(),
    notify: notices.notify,
    calculations: () => calculations!,
    after_adopt: () => rooms?.fleet.check_fleet_dialog(),
  }

  /** A room's slice of the state, as the room's port reads it afresh and replaces it as a whole. */
  const slice = <K extends keyof PlannerState>(key: K) => ({
    state: () => state()[key],
    publish: (value: PlannerState[K]) => update({ [key]: value } as Partial<PlannerState>),
  })

  const pipeline = createCommitPipeline(core)
  const switches = createProjectSwitches(core, pipeline)
  const versions = createHistoryVersions({
    workspace: () => mirror,
    now: () => deps.now(),
    commit_restore: (change) => pipeline.commit_change(change),
    persist_workspace: pipeline.persist_workspace,
    after_restore: (before) =>
      update({ undo: push_undo(state().undo, before), view: { ...state().view, selection: null, step: 'all' }, preferences: { ...state().preferences, bin: 0 } }),
    notify: (text) => notices.notify(text),
  })
  const shared = createSharedVersions({
    workspace: () => mirror,
    storage: deps.storage,
    now: () => deps.now(),
    persist_workspace: pipeline.persist_workspace,
    refuse_layout: () => notices.notify(LAYOUT_REJECTED),
    clear_undo: () => update({ undo: EMPTY_UNDO }),
  })
  const experience = createExperience(core)
  const ai = createAiSettings({ ...slice('ai'), noteChange: () => controller.noteChange() })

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

  const cloud = createCloudSlice(
    {
      ...slice('cloud'),
      can_edit: core.can_edit,
      controller,
      workspaceRevision: () => ({ ready: state().recovery.loaded && !state().recovery.busy, revision: state().recovery.generation }),
      conversations: () => state().ai.conversations,
      notify: (text) => notices.notify(text),
      openDialog: view.open_dialog,
      panelOpen: () => open_dialog_of(state().view, 'cloud') !== null,
      openExternal: (link) => (deps.shellActions ?? NO_SHELL_ACTIONS).openExternal(link),
      language: () => deps.language.current(),
      subscribe: cell.subscribe,
      now: () => deps.now(),
      randomUUID: () => deps.randomUUID(),
      timers: deps.timers,
    },
    deps.cloud ?? null,
  )
  update({ cloud: cloud.initial() })
  cloud.attach()

  // The runs and the rooms whose changes the store commits, created last so that they see a complete store.
  calculations = deps.calculations(calculationHost(core, pipeline, view))
  rooms = createRooms(core, pipeline, view, calculations)
  const { fleet, transport, palletEdits, securing, editor } = rooms
  const dialogRuns = createDialogRuns(core, cell.subscribe, fleet)

  // The AI features live as long as the store: a request keeps running while its dialog is closed.
  const aiPorts = deps.ai ?? null
  const aiKey = createAiKey({
    ...slice('aiKey'),
    updateApplying: () => state().updateApplying,
    port: aiPorts?.key ?? null,
    beforeRemove: () => assistant.stop(),
  })
  const conversationCell = { getState: state, setConversations: ai.setConversations, setAiSettings: ai.setAiSettings }
  const assistant = createAssistantSession({
    ...slice('assistant'),
    workspace: () => mirror,
    now: () => deps.now(),
    cell: conversationCell,
    subscribe: cell.subscribe,
    keyConfigured: aiKey.configured,
    ports: aiPorts,
    accept: rooms.accept_ai_proposal,
  })
  const documentImport = createDocumentImport({
    ...slice('documentImport'),
    subscribe: cell.subscribe,
    workspace: () => mirror,
    workspaceEpoch: () => state().workspaceEpoch,
    can_edit: core.can_edit,
    language: () => state().preferences.language,
    aiSettings: () => state().ai.settings,
    edit_project: pipeline.edit_project,
    calculate_plan: (project) => calculations!.calculate_plan(project),
    notify: (text) => notices.notify(text),
    keyConfigured: aiKey.configured,
    ports: aiPorts,
    dialog: { open: () => open_dialog_of(state().view, 'document-import') !== null, close: () => view.close_dialog_of('document-import') },
  })

  /** Switches the interface language; the preference follows once the dictionary is in use. */
  async function setLanguage(language: LanguageCode): Promise<void> {
    await deps.language.set(language)
    setPreferences({ language })
  }

  // The one question before unsaved work is given up: a close, a restart for an update, another file.
  const leave = createLeaveQuestion({
    dirty: () => !controller.clean(),
    save: () => controller.saveForLeave(),
    question: () => open_dialog_of(state().view, 'unsaved-changes')?.question ?? NO_QUESTION,
    show: (question) => (question.phase === 'idle' ? view.close_dialog_of('unsaved-changes') : view.open_dialog({ kind: 'unsaved-changes', question })),
  })

  /** Picks a workspace file through the host's dialog, once the unsaved changes are saved or given up. */
  async function open_workspace(): Promise<FlowOutcome> {
    if (controller.getState().busy) return { status: 'cancelled' }
    if ((await leave.confirm_leave('open')).decision !== 'proceed') return { status: 'cancelled' }
    return controller.open()
  }
  const exports = createExports({
    core: {
      ...slice('exports'),
      workspace: () => mirror,
      language: () => state().preferences.language,
      exporting: () => state().reportExporting,
      setExporting: (running) => update({ reportExporting: running }),
      plannerBusy: () => state().runs.busy,
      can_edit: core.can_edit,
      now: () => deps.now(),
      notify: (text, params) => notices.notify(text, params),
      files: controller,
    },
    reports: deps.reports ?? null,
    persist_project: pipeline.persist_project,
  })

  const updates = createUpdates({ ...slice('updates'), applying: slice('updateApplying'), controller: deps.updates ?? null })

  controller.subscribe(experience.onControllerChange)

  return {
    getState: state,
    subscribe: cell.subscribe,
    getWorkspace: () => mirror,
    getActiveProject: () => activeOf(mirror),
    controller,
    calculations,
    ...dialogRuns,
    pallets: { ...dialogRuns.pallets, ...palletEdits },
    fleet,
    transport,
    securing,
    editor,
    can_edit: core.can_edit,
    ...pipeline,
    ...switches,
    ...versions,
    open_shared_version: shared.open_shared_version,
    cloud,
    ...view,
    ...ai,
    aiKey,
    assistant,
    documentImport,
    exports,
    updates,
    setPreferences,
    setLanguage,
    /** Now as the project records store it. */
    timestamp: () => format_rfc3339_utc(deps.now()),
    now: () => deps.now(),
    notify: notices.notify,
    dismissNotice: notices.dismissNotice,
    setUpdateApplying: (applying: boolean) => update({ updateApplying: applying }),
    experience: (): Experience => state().experience.experience,
    /** Exports the loading instructions, from whichever page is shown. */
    export_instructions: exports.export_instructions,
    /** The unsaved-changes question: asked through `confirm_leave`, answered by its dialog. */
    leave,
    open_workspace,
    /** Opens a link outside the program, saves a bundled manual. */
    shell_actions: deps.shellActions ?? NO_SHELL_ACTIONS,
    /** Reads the recovery copy and restores it; the page calls this once. */
    start: () => controller.bootstrap(),
  }
}
