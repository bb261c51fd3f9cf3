// The planner's one store: the workspace of the window and its synchronous mirror, the change pipeline that
// verifies, records and durably commits every project change before the page adopts it, the undo stack, the
// workspace epoch that makes stale asynchronous results drop, and the automatic calculation. Components read
// it through selectors and change it only through the operations below.
import {
  DEFAULT_PREFERENCES,
  format_rfc3339_utc,
  plan_fingerprint,
  refresh_securing_epoch,
  refresh_stored_plan,
  SAVED_LAYOUT_DAMAGED,
  shownContainer,
  verify_plan,
  type LanguageCode,
  type Plan,
  type Preferences,
  type Project,
  type Translate,
} from '../../engine/core'
import { msg } from '../../engine/i18n/messages'
import {
  append_history,
  default_ai_settings,
  empty_ai_conversations,
  history_change_reason,
  REASON_REDO,
  REASON_UNDO,
  restore_version,
  set_history_anchor,
  type LayoutHistory,
  type PersonalAIConversations,
  type PersonalAISettings,
  type Workspace,
  type WorkspaceSnapshot,
} from '../../engine/workspace'
import type { WorkspaceCodec } from '../../engine/workspace/codec'
import { createWorkspaceController, WAIT_FOR_SAVING, WORKSPACE_CHANGED, type ControllerState } from '../recovery/recoveryController'
import type { RecoveryPort } from '../recovery/recoveryPort'
import type { WorkspaceFilePort } from '../files/fileFlows'
import { WorkspaceRecoveryConflict } from '../recovery/recoveryProtocol'
import { IDLE_RUN_STATE, type Calculation, type CalculationHost, type RunState } from '../calculation'
import { EXPERIENCE_STORAGE_KEY, resolve_experience, type Experience, type ExperienceDecision } from './experience'
import { initial_workspace } from './initialWorkspace'
import { observable } from './observable'
import { prune_catalog_identity, prune_catalog_references, prune_identifier_bindings } from './pruning'
import { well_formed } from './wellFormed'
import { after_redo, after_undo, EMPTY_UNDO, push_undo, undo_entry, type UndoEntry, type UndoStack } from './undoStack'

export const LAYOUT_REJECTED = msg('Изменение отклонено проверкой раскладки. Текущий план сохранён.')
export const ORIGINAL_STORAGE_DAMAGED = msg('Исходное хранилище повреждено. Сохраните JSON-копию перед восстановлением.')
export const CHANGED_IN_ANOTHER_TAB = msg('Изменение не применено: данные изменились в другой вкладке. Сохраните JSON-копию и перезагрузите страницу.')
export const HISTORY_NOT_SAVED = msg('Изменение не применено: не удалось сохранить историю. Скачайте JSON-копию истории и освободите место в браузере.')

export const VERSION_RESTORED = msg('Версия восстановлена. Предыдущее состояние сохранено в истории.')
export const ANCHOR_SAVED = msg('Опорная база сохранена')

export const NOTICE_MS = 4200
export const AUTO_CALCULATION_DELAY_MS = 350

export interface Notice {
  id: number
  text: string
  params?: Record<string, string | number>
}

/** A source text and, for a failed commit, the failure's own message shown after it. */
export interface CommitRequest {
  project: Project
  plan?: Plan
  reason: string
  restoredFrom?: string
  catalog?: { catalog: Workspace['catalog']; catalogIdentity?: Workspace['catalogIdentity'] }
}

/** Builds the calculation runs over the store's host; created once, after the store is complete. */
export type CalculationsFactory = (host: CalculationHost) => Calculation

export interface StorageError {
  text: string
  detail?: string
}

export interface ViewState {
  selection: string | null
  playing: boolean
  allSteps: boolean
  search: string
  shapeFilter: string
  guide: boolean
  /** The fleet search dialog is open: the automatic calculation waits. */
  fleetDialogOpen: boolean
  /** The user hid the guide; a new or demo project shows it again. */
  guideHidden: boolean
  /** The cargo row chosen in the list (with the unit selection cleared). */
  selectedRow: string | null
  /** Asks the cargo tab to open its form or the import; a new sequence number opens it again. */
  cargoRequest: { kind: 'new-row' | 'row' | 'import'; rowId?: string; seq: number } | null
}

const INITIAL_VIEW: ViewState = Object.freeze({
  selection: null,
  playing: false,
  allSteps: true,
  search: '',
  shapeFilter: 'all',
  guide: false,
  fleetDialogOpen: false,
  guideHidden: false,
  selectedRow: null,
  cargoRequest: null,
})

export interface PlannerState {
  workspace: Workspace
  workspaceEpoch: number
  savingInProgress: boolean
  updateApplying: boolean
  initialStorageError: string | null
  storageError: StorageError | null
  encrypted: boolean
  lastSavedAt: number | null
  undo: UndoStack
  preferences: Preferences
  ai: { settings: PersonalAISettings; conversations: PersonalAIConversations }
  autoCalcDecision: { epoch: number; full: boolean } | null
  experience: ExperienceDecision
  notice: Notice | null
  runs: RunState
  view: ViewState
  /** The controller's state, mirrored so views select from one store. */
  recovery: ControllerState
}

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown
  clearTimeout(handle: unknown): void
}

export interface LanguagePort {
  current(): LanguageCode
  /** Loads the dictionary of a language without switching to it. */
  load(language: LanguageCode): Promise<void>
  set(language: LanguageCode): Promise<void>
}

export interface PlannerDeps {
  port: RecoveryPort
  /** The host's workspace file operations; null where the host has none. */
  filePort: WorkspaceFilePort | null
  codec: Pick<WorkspaceCodec, 'encode' | 'decode' | 'probe'>
  now(): number
  timers: Timers
  randomUUID(): string
  language: LanguagePort
  translate: Translate
  /** The experience mirror; null where local storage is unavailable. */
  storage: { getItem(key: string): string | null; setItem(key: string, value: string): void } | null
  confirm(text: string): boolean
  reload(): void
  calculations: CalculationsFactory
  /** Anonymous usage milestones; nothing leaves the machine unless the page's measurement hook sends it. */
  usageEvent?(name: string): void
}

// A patch member set to undefined removes that member from the project (a body that no longer has
// per-container entries, say); the stored record never holds an undefined member.
function without_undefined<T extends object>(record: T): T {
  const entries = Object.entries(record).filter(([, value]) => value !== undefined)
  return entries.length === Object.keys(record).length ? record : (Object.fromEntries(entries) as T)
}

function activeOf(workspace: Workspace): Project {
  return workspace.projects.find((p) => p.id === workspace.activeId) ?? workspace.projects[0]!
}

function defaultPreferences(language: LanguageCode): Preferences {
  return { ...structuredClone(DEFAULT_PREFERENCES), language }
}

function preferencesFrom(stored: Preferences, language: LanguageCode, containerCount: number): Preferences {
  const d = DEFAULT_PREFERENCES
  const next: Preferences = {
    language,
    view: stored.view ?? d.view,
    mode: stored.mode ?? d.mode,
    labels: stored.labels ?? false,
    measure: stored.measure ?? false,
    editorOpen: stored.editorOpen ?? false,
    editorBuild: stored.editorBuild ?? false,
    editor: { ...d.editor, ...stored.editor },
    page: stored.page ?? 'planner',
    tab: stored.tab ?? 'cargo',
    bin: shownContainer(stored, containerCount),
  }
  if (stored.plannerExperience !== undefined) next.plannerExperience = stored.plannerExperience
  return next
}

function readMirror(storage: PlannerDeps['storage']): unknown {
  try {
    return storage?.getItem(EXPERIENCE_STORAGE_KEY) ?? null
  } catch {
    return null
  }
}

export type PlannerStore = ReturnType<typeof createPlannerStore>

export function createPlannerStore(deps: PlannerDeps) {
  const { timers } = deps
  const initial = initial_workspace(deps.now(), deps.translate)
  const preferences = defaultPreferences(deps.language.current())
  const cell = observable<PlannerState>({
    workspace: initial,
    workspaceEpoch: 0,
    savingInProgress: false,
    updateApplying: false,
    initialStorageError: null,
    storageError: null,
    encrypted: false,
    lastSavedAt: null,
    undo: EMPTY_UNDO,
    preferences,
    ai: { settings: default_ai_settings(), conversations: empty_ai_conversations() },
    autoCalcDecision: null,
    experience: resolve_experience('pending', undefined, readMirror(deps.storage)),
    notice: null,
    runs: IDLE_RUN_STATE,
    view: INITIAL_VIEW,
    recovery: null as unknown as ControllerState,
  })
  // The mirror: what every operation reads, replaced in the same step as the rendered state.
  let mirror = initial
  const state = () => cell.get()
  const update = (patch: Partial<PlannerState>) => cell.set({ ...cell.get(), ...patch })

  let noticeId = 0
  let noticeTimer: unknown = null
  function notify(text: string, params?: Record<string, string | number>): void {
    // The same text again keeps the notice and its removal time: a repeated message must not linger.
    const shown = state().notice
    if (shown && shown.text === text && JSON.stringify(shown.params ?? null) === JSON.stringify(params ?? null)) return
    noticeId += 1
    const id = noticeId
    if (noticeTimer !== null) timers.clearTimeout(noticeTimer)
    update({ notice: params ? { id, text, params } : { id, text } })
    noticeTimer = timers.setTimeout(() => {
      noticeTimer = null
      if (state().notice?.id === id) update({ notice: null })
    }, NOTICE_MS)
  }

  const controller = createWorkspaceController({
    port: deps.port,
    filePort: deps.filePort,
    codec: deps.codec,
    now: deps.now,
    randomUUID: deps.randomUUID,
    timers,
    app: {
      getWorkspace: () => mirror,
      getPreferences: () => state().preferences,
      getAiSettings: () => state().ai.settings,
      getConversations: () => state().ai.conversations,
      onRestore: (snapshot, encrypted, source) => restore_workspace(snapshot, encrypted, source),
      onValidateStorage: () => {},
      onProtectionChange: (encrypted) => update({ encrypted, storageError: null }),
      onNotice: (text) => notify(text),
      confirm: deps.confirm,
      reload: deps.reload,
      get initialStorageError() {
        return state().initialStorageError
      },
    },
  })
  update({ recovery: controller.getState() })

  const can_edit = () => !state().updateApplying && !state().savingInProgress && controller.canEdit()

  function adopt(workspace: Workspace, patch: Partial<PlannerState> = {}): void {
    mirror = workspace
    update({ workspace, ...patch })
    controller.noteChange()
    // A fleet result shown for a workspace that is no longer there must close.
    calculations.check_fleet_dialog()
  }

  function resetView(): void {
    update({ view: { ...state().view, selection: null, playing: false, allSteps: true } })
  }

  function setView(patch: Partial<ViewState>): void {
    update({ view: { ...state().view, ...patch } })
  }

  // The runs module, created last so that it sees a complete host.
  const host: CalculationHost = {
    workspace: () => mirror,
    activeProject: () => activeOf(mirror),
    workspaceEpoch: () => state().workspaceEpoch,
    can_edit,
    commit_change: (project, plan, reason) => commit_change(plan === undefined ? { project, reason } : { project, plan, reason }),
    edit_project: (patch) => edit_project(patch),
    push_undo: (entry) => update({ undo: push_undo(state().undo, entry) }),
    notify: (text) => notify(text),
    publish_run_state: (runs) => update({ runs }),
    stop_playback: () => setView({ playing: false }),
    show_all_steps: () => setView({ allSteps: true }),
    select_unit: (unitId) => setView({ selection: unitId }),
    selected_unit: () => state().view.selection,
    shown_container: () => state().preferences.bin ?? 0,
    show_container: (index) => update({ preferences: { ...state().preferences, bin: index } }),
    open_editor: (build) => update({ preferences: { ...state().preferences, editorOpen: true, editorBuild: build, mode: '3d' } }),
    open_fleet_dialog: () => setView({ fleetDialogOpen: true }),
    close_fleet_dialog: () => setView({ fleetDialogOpen: false }),
    usage_event: (name) => deps.usageEvent?.(name),
  }
  const calculations: Calculation = deps.calculations(host)

  function stopRuns(): void {
    calculations.stop_runs()
  }

  // The pipeline -----------------------------------------------------------------

  async function persist_workspace(workspace: Workspace): Promise<boolean> {
    if (!can_edit()) {
      notify(WAIT_FOR_SAVING)
      return false
    }
    update({ savingInProgress: true })
    const epoch = state().workspaceEpoch
    try {
      const pruned = prune_catalog_identity(workspace)
      if (state().initialStorageError) throw new Error(ORIGINAL_STORAGE_DAMAGED)
      await controller.commitWorkspace(pruned)
      if (state().workspaceEpoch !== epoch) throw new Error(WORKSPACE_CHANGED)
      adopt(pruned, { storageError: null, lastSavedAt: deps.now() })
      return true
    } catch (error) {
      const storageError: StorageError =
        error instanceof WorkspaceRecoveryConflict
          ? { text: CHANGED_IN_ANOTHER_TAB }
          : { text: HISTORY_NOT_SAVED, detail: error instanceof Error ? error.message : String(error) }
      update({ storageError })
      return false
    } finally {
      update({ savingInProgress: false })
    }
  }

  async function commit_change(request: CommitRequest): Promise<boolean> {
    // Refused, not queued; the user is told so the change is not silently lost.
    if (!can_edit()) {
      notify(WAIT_FOR_SAVING)
      return false
    }
    let project = prune_catalog_references(request.project)
    const workspace = mirror
    const stored = workspace.projects.find((p) => p.id === project.id)
    if (!stored) return false
    const storedPlan = workspace.plans[stored.id]
    let plan: Plan | undefined = request.plan
    if (plan !== undefined && !verify_plan(project, plan)) {
      notify(LAYOUT_REJECTED)
      return false
    }
    if (plan !== undefined && plan.fingerprint !== plan_fingerprint(project)) {
      try {
        plan = refresh_stored_plan(project, plan)
      } catch {
        notify(SAVED_LAYOUT_DAMAGED)
        return false
      }
    }
    project = prune_identifier_bindings(stored, project)
    project = refresh_securing_epoch(stored, storedPlan, project, plan)
    const plans = { ...workspace.plans }
    if (plan !== undefined) plans[project.id] = plan
    else delete plans[project.id]
    const histories = { ...workspace.histories }
    histories[project.id] = append_history(
      workspace.histories?.[project.id],
      { project: stored, plan: storedPlan },
      { project, plan },
      request.reason,
      request.restoredFrom,
      deps.now(),
    )
    let next: Workspace = { ...workspace, projects: workspace.projects.map((p) => (p.id === project.id ? project : p)), plans, histories }
    if (request.catalog) {
      next = { ...next, catalog: request.catalog.catalog }
      if (request.catalog.catalogIdentity !== undefined) next.catalogIdentity = request.catalog.catalogIdentity
      else delete next.catalogIdentity
    }
    return persist_workspace(next)
  }

  async function edit_project(patch: Partial<Project>, catalog?: CommitRequest['catalog']): Promise<boolean> {
    if (!can_edit()) {
      notify(WAIT_FOR_SAVING)
      return false
    }
    const active = activeOf(mirror)
    const entry = undo_entry(active, mirror.plans[active.id])
    const project: Project = without_undefined({ ...active, ...well_formed(patch), id: active.id, updatedAt: format_rfc3339_utc(deps.now()) })
    const request: CommitRequest = { project, reason: history_change_reason(active, project) }
    if (catalog) request.catalog = catalog
    if (!(await commit_change(request))) return false
    update({ undo: push_undo(state().undo, entry) })
    stopRuns()
    resetView()
    return true
  }

  function currentEntryFor(projectId: string): UndoEntry | null {
    const project = mirror.projects.find((p) => p.id === projectId)
    return project ? undo_entry(project, mirror.plans[projectId]) : null
  }

  async function undo(): Promise<void> {
    const entry = state().undo.past.at(-1)
    if (!entry) return
    const current = currentEntryFor(entry.project.id)
    if (!current) return
    const request: CommitRequest = { project: entry.project, reason: REASON_UNDO }
    if (entry.plan) request.plan = entry.plan
    if (!(await commit_change(request))) return
    update({ undo: after_undo(state().undo, current) })
    calculations.clear_results()
  }

  async function redo(): Promise<void> {
    const entry = state().undo.future[0]
    if (!entry) return
    const current = currentEntryFor(entry.project.id)
    if (!current) return
    const request: CommitRequest = { project: entry.project, reason: REASON_REDO }
    if (entry.plan) request.plan = entry.plan
    if (!(await commit_change(request))) return
    update({ undo: after_redo(state().undo, current) })
    calculations.clear_results()
  }

  /** Stores a changed project record as it is: its plan kept, no history entry and no undo step. */
  function persist_project(project: Project): Promise<boolean> {
    return persist_workspace({ ...mirror, projects: mirror.projects.map((p) => (p.id === project.id ? project : p)) })
  }

  /** Stores the workspace's cargo catalogue; a catalogue change is neither history nor an undo step. */
  function persist_catalog(catalog: Workspace['catalog']): Promise<boolean> {
    return persist_workspace({ ...mirror, catalog })
  }

  /** Restores a version of the active project's history as a new change, with one undo step. */
  async function restore_history_version(entryId: string): Promise<boolean> {
    const project = activeOf(mirror)
    const entry = mirror.histories?.[project.id]?.entries.find((e) => e.id === entryId)
    if (!entry) return false
    const before = undo_entry(project, mirror.plans[project.id])
    const request = restore_version(entry, project.id, deps.now())
    const commit: CommitRequest = { project: request.project, reason: request.reason, restoredFrom: request.restoredFrom }
    if (request.plan) commit.plan = request.plan
    if (!(await commit_change(commit))) return false
    update({ undo: push_undo(state().undo, before), view: { ...state().view, selection: null, allSteps: true }, preferences: { ...state().preferences, bin: 0 } })
    notify(VERSION_RESTORED)
    return true
  }

  /** Marks a version as the reference: stored without a new entry or an undo step. */
  async function anchor_history_version(entryId: string): Promise<boolean> {
    const project = activeOf(mirror)
    const history = mirror.histories?.[project.id]
    const anchored = history ? set_history_anchor(history, entryId) : null
    if (!anchored) return false
    if (!(await persist_workspace({ ...mirror, histories: { ...mirror.histories, [project.id]: anchored } }))) return false
    notify(ANCHOR_SAVED)
    return true
  }

  async function restore_workspace(snapshot: WorkspaceSnapshot, encrypted: boolean, source: 'recovery' | 'file'): Promise<void> {
    if (state().updateApplying) throw new Error(WAIT_FOR_SAVING)
    const language = source === 'recovery' ? deps.language.current() : snapshot.preferences.language
    await deps.language.load(language)
    if (state().updateApplying) throw new Error(WAIT_FOR_SAVING)
    const epoch = state().workspaceEpoch + 1
    update({ encrypted, initialStorageError: null, workspaceEpoch: epoch })
    stopRuns()
    const workspace = snapshot.workspace
    const active = activeOf(workspace)
    const prefs = preferencesFrom(snapshot.preferences, language, active.equipment.count)
    const full = resolve_experience('existing', prefs.plannerExperience, null).experience === 'full'
    mirror = workspace
    update({
      workspace,
      ai: { settings: snapshot.personalAI.settings, conversations: snapshot.personalAI.conversations },
      preferences: prefs,
      autoCalcDecision: { epoch, full },
      view: INITIAL_VIEW,
      undo: EMPTY_UNDO,
      storageError: null,
    })
    controller.noteChange()
    await deps.language.set(language)
  }

  function afterProjectChange(patch: Partial<Preferences> = {}): void {
    stopRuns()
    update({ view: INITIAL_VIEW, undo: EMPTY_UNDO, preferences: { ...state().preferences, page: 'planner', bin: 0, ...patch } })
  }

  async function switch_project(id: string): Promise<void> {
    if (await persist_workspace({ ...mirror, activeId: id })) afterProjectChange({ tab: 'cargo' })
  }

  async function add_project(project: Project, plan?: Plan, history?: LayoutHistory): Promise<boolean> {
    if (!can_edit()) {
      notify(WAIT_FOR_SAVING)
      return false
    }
    stopRuns()
    update({ view: { ...state().view, playing: false, shapeFilter: 'all' } })
    const base: Workspace = state().recovery.bootstrap === 'absent' ? { ...mirror, projects: [], plans: {} } : mirror
    if (state().recovery.bootstrap === 'absent') delete base.histories
    const next: Workspace = { ...base, projects: [...base.projects, project], activeId: project.id }
    if (plan) next.plans = { ...base.plans, [project.id]: plan }
    if (history) next.histories = { ...base.histories, [project.id]: history }
    if (!(await persist_workspace(next))) return false
    afterProjectChange({ tab: 'cargo' })
    return true
  }

  async function start_first_project(project: Project): Promise<boolean> {
    if (state().recovery.bootstrap !== 'absent' || !can_edit()) return false
    stopRuns()
    const { histories: _none, ...rest } = mirror
    if (!(await persist_workspace({ ...rest, projects: [project], activeId: project.id, plans: {} }))) return false
    afterProjectChange({ tab: 'cargo' })
    update({ view: { ...INITIAL_VIEW, guide: true } })
    return true
  }

  function setPreferences(patch: Partial<Preferences>): void {
    update({ preferences: { ...state().preferences, ...patch } })
    refreshExperience()
    controller.noteChange()
  }

  /** Switches the interface language; the preference follows once the dictionary is in use. */
  async function setLanguage(language: LanguageCode): Promise<void> {
    await deps.language.set(language)
    setPreferences({ language })
  }

  function setAiSettings(settings: PersonalAISettings): void {
    update({ ai: { ...state().ai, settings } })
    controller.noteChange()
  }

  function setConversations(conversations: PersonalAIConversations): void {
    update({ ai: { ...state().ai, conversations } })
    controller.noteChange()
  }

  // Experience and automatic calculation ----------------------------------------------

  function refreshExperience(): void {
    const s = state()
    const decision = resolve_experience(s.recovery.bootstrap, s.preferences.plannerExperience, readMirror(deps.storage))
    const old = s.experience
    if (old.experience !== decision.experience || old.firstRun !== decision.firstRun || old.settled !== decision.settled) update({ experience: decision })
    if (s.recovery.bootstrap === 'existing' && readMirror(deps.storage) !== decision.experience) {
      try {
        deps.storage?.setItem(EXPERIENCE_STORAGE_KEY, decision.experience)
      } catch {
        // A mirror that cannot be written only costs the first frame's guess.
      }
    }
  }

  let wasReady: boolean | null = null
  let lastBootstrap = controller.getState().bootstrap
  let autoTimer: unknown = null

  function onControllerChange(): void {
    const recovery = controller.getState()
    update({ recovery })
    if (recovery.bootstrap !== lastBootstrap) {
      lastBootstrap = recovery.bootstrap
      if (recovery.bootstrap === 'absent' && state().preferences.plannerExperience === undefined) {
        update({ preferences: { ...state().preferences, plannerExperience: 'simple' } })
      }
      refreshExperience()
    }
    const ready = controller.ready()
    if (ready === wasReady) return
    if (autoTimer !== null) timers.clearTimeout(autoTimer)
    autoTimer = null
    if (wasReady !== null) stopRuns()
    wasReady = ready
    if (ready) scheduleAutoCalculation()
  }

  function scheduleAutoCalculation(): void {
    const s = state()
    const epoch = s.workspaceEpoch
    let decision = s.autoCalcDecision
    if (decision?.epoch !== epoch) {
      decision = { epoch, full: s.experience.experience === 'full' }
      update({ autoCalcDecision: decision })
    }
    const project = activeOf(mirror)
    if (!decision.full || project.cargo.length === 0 || mirror.plans[project.id] !== undefined) return
    autoTimer = timers.setTimeout(() => {
      autoTimer = null
      const now = state()
      const current = activeOf(mirror)
      const unchanged =
        now.workspaceEpoch === epoch && now.experience.experience === 'full' && current === project && mirror.plans[current.id] === undefined && !now.view.fleetDialogOpen
      if (unchanged) void calculations.calculate_plan(current)
    }, AUTO_CALCULATION_DELAY_MS)
  }

  controller.subscribe(onControllerChange)

  return {
    getState: state,
    subscribe: cell.subscribe,
    getWorkspace: () => mirror,
    getActiveProject: () => activeOf(mirror),
    controller,
    calculations,
    can_edit,
    persist_workspace,
    persist_project,
    persist_catalog,
    commit_change,
    edit_project,
    undo,
    redo,
    restore_workspace,
    restore_history_version,
    anchor_history_version,
    switch_project,
    add_project,
    start_first_project,
    setPreferences,
    setView,
    setLanguage,
    /** Now as the project records store it. */
    timestamp: () => format_rfc3339_utc(deps.now()),
    now: () => deps.now(),
    setAiSettings,
    setConversations,
    notify,
    setUpdateApplying: (applying: boolean) => update({ updateApplying: applying }),
    dismissNotice: () => update({ notice: null }),
    experience: (): Experience => state().experience.experience,
    /** Reads the recovery copy and restores it; the page calls this once. */
    start: () => controller.bootstrap(),
  }
}
