// Which workspace and project the page shows: a restored or opened workspace (a new epoch), a project
// switch, a project added (a project file read in among them) and the first project of a first run. Each
// starts from a fresh view. The new, demo and example projects are started here too.
import { DEFAULT_PREFERENCES, shownContainer, type LanguageCode, type Plan, type Preferences, type Project } from '../../engine/core'
import { new_project, sample_project, training_project } from '../../engine/core/records'
import type { Workspace } from '../../engine/workspace'
import type { LayoutHistory, WorkspaceSnapshot } from '../../engine/workspace'
import { import_project_json, type ProjectFileSource } from '../../engine/io/projectFile'
import { refused_while_saving, WAIT_FOR_SAVING, WORKSPACE_CHANGED } from '../recovery/recoveryController'
import { resolve_experience } from './experience'
import type { CommitPipeline } from './pipeline'
import { activeOf } from '../shared/activeProject'
import type { StoreCore } from './storeCore'
import { EMPTY_UNDO } from '../shared/undoStack'
import type { UsageTracker } from '../usage/usageTracker'
import { fresh_view, type ViewIntents } from './view'

/** How a project file's import ended; a refused file throws with the reason in its message. */
export type ImportOutcome = { ok: true } | { ok: false; message?: string }

export function preferencesFrom(stored: Preferences, language: LanguageCode, containerCount: number): Preferences {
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

export function createProjectSwitches(core: StoreCore, pipeline: CommitPipeline) {
  const { deps, state, update, mirror } = core
  const stopRuns = () => core.calculation().stop_runs()

  async function restore_workspace(snapshot: WorkspaceSnapshot, encrypted: boolean, source: 'recovery' | 'file'): Promise<void> {
    if (state().updates.applying) throw new Error(WAIT_FOR_SAVING)
    const language = source === 'recovery' ? deps.language.current() : snapshot.preferences.language
    await deps.language.load(language)
    if (state().updates.applying) throw new Error(WAIT_FOR_SAVING)
    const epoch = state().workspaceEpoch + 1
    update({ encrypted, initialStorageError: null, workspaceEpoch: epoch })
    stopRuns()
    const workspace = snapshot.workspace
    const active = activeOf(workspace)
    const prefs = preferencesFrom(snapshot.preferences, language, active.equipment.count)
    const full = resolve_experience('existing', prefs.plannerExperience, null).experience === 'full'
    core.setMirror(workspace)
    update({
      workspace,
      ai: { settings: snapshot.personalAI.settings, conversations: snapshot.personalAI.conversations },
      preferences: prefs,
      autoCalcDecision: { epoch, full },
      view: fresh_view(state().view),
      undo: EMPTY_UNDO,
      storageError: null,
    })
    core.controller.noteChange()
    await deps.language.set(language)
  }

  // The planner page and the cargo tab, container 1, every step, no selection, empty search, filter "all",
  // no dialog and an empty undo stack.
  function afterProjectChange(): void {
    stopRuns()
    update({ view: fresh_view(state().view), undo: EMPTY_UNDO, preferences: { ...state().preferences, page: 'planner', bin: 0, tab: 'cargo' } })
  }

  async function switch_project(id: string): Promise<void> {
    if (await pipeline.persist_workspace({ ...mirror(), activeId: id })) afterProjectChange()
  }

  async function add_project(project: Project, plan?: Plan, history?: LayoutHistory): Promise<boolean> {
    if (refused_while_saving(core)) return false
    stopRuns()
    update({ view: { ...state().view, playing: false, shapeFilter: 'all' } })
    const absent = state().recovery.bootstrap === 'absent'
    const base: Workspace = absent ? { ...mirror(), projects: [], plans: {} } : mirror()
    if (absent) delete base.histories
    const next: Workspace = { ...base, projects: [...base.projects, project], activeId: project.id }
    if (plan) next.plans = { ...base.plans, [project.id]: plan }
    if (history) next.histories = { ...base.histories, [project.id]: history }
    if (!(await pipeline.persist_workspace(next))) return false
    afterProjectChange()
    return true
  }

  async function start_first_project(project: Project): Promise<boolean> {
    if (state().recovery.bootstrap !== 'absent' || refused_while_saving(core)) return false
    stopRuns()
    update({ view: { ...state().view, playing: false, search: '', shapeFilter: 'all' } })
    const { histories: _none, ...rest } = mirror()
    if (!(await pipeline.persist_workspace({ ...rest, projects: [project], activeId: project.id, plans: {} }))) return false
    afterProjectChange()
    return true
  }

  /**
   * Reads a project file and adds it as a new project under a new id, stamped with the store's clock;
   * refuses when another workspace was opened while the file was read.
   */
  async function import_project(file: ProjectFileSource): Promise<ImportOutcome> {
    const epoch = state().workspaceEpoch
    const imported = await import_project_json(file, { randomUUID: () => deps.randomUUID(), now: () => deps.now() })
    if (state().workspaceEpoch !== epoch) return { ok: false, message: WORKSPACE_CHANGED }
    return (await add_project(imported.project, imported.plan, imported.history)) ? { ok: true } : { ok: false }
  }

  return { restore_workspace, switch_project, add_project, start_first_project, import_project }
}

export type ProjectSwitches = ReturnType<typeof createProjectSwitches>

/**
 * Where a new project is asked for: a command (the menu's "New project", its shortcut, the sidebar's and
 * the project list's buttons) or the planner page's own action (the start screen and the heading), which
 * on the first run has the page load's first-run tracker follow the new project.
 */
export type NewProjectWay = 'command' | 'page'

export interface ProjectStartParts {
  switches: ProjectSwitches
  view: Pick<ViewIntents, 'open_cargo_form' | 'set_guide_hidden'>
  /** The page load's first-run tracker. */
  usage: UsageTracker
}

// How many writes in a row the demo's calculation waits for before it says why it did not run.
const MAX_CALCULATION_WAITS = 20

/** The projects a user starts: a new one from the seed, the demo and the help page's example. */
export function createProjectStarts(core: StoreCore, { switches, view, usage }: ProjectStartParts) {
  const { deps, state } = core
  const firstRun = () => state().experience.firstRun

  // On the first run the project replaces the seed project; afterwards it joins the others.
  const add_new = (project: Project) => (firstRun() ? switches.start_first_project(project) : switches.add_project(project))

  const calculate_active = () => core.calculation().calculate_plan(activeOf(core.mirror()))

  /**
   * The demo and the example are shown calculated: a write still under way once the project is stored (a
   * save, an automatic copy) would have the calculation skipped, so it waits for that write, as a command
   * held for a write does, and then runs on the project if it is still the one shown; else the notice says why.
   */
  async function calculate_when_written(id: string): Promise<void> {
    const epoch = state().workspaceEpoch
    for (let waits = 0; !core.can_edit() && waits < MAX_CALCULATION_WAITS; waits++) {
      await core.controller.settled()
      await new Promise<void>((resolve) => deps.timers.setTimeout(resolve, 0))
    }
    if (state().workspaceEpoch !== epoch || activeOf(core.mirror()).id !== id || refused_while_saving(core)) return
    calculate_active()
  }

  return {
    /**
     * A new project from the seed with its name translated. On the first run the cargo form opens on its
     * first row; afterwards the guide is shown again.
     */
    async start_new_project(way: NewProjectWay = 'command'): Promise<boolean> {
      const project = new_project(deps.now(), deps.translate)
      const first = firstRun()
      const tracked = first && way === 'page'
      if (tracked) usage.start(project.id)
      if (!(await add_new(project))) {
        if (tracked) usage.stop()
        return false
      }
      if (first) view.open_cargo_form()
      else view.set_guide_hidden(false)
      return true
    },
    /** The demo: the training project, shown with the guide and calculated at once. */
    async load_training_project(): Promise<boolean> {
      if (refused_while_saving(core)) return false
      usage.stop()
      const project = training_project(deps.now(), deps.translate)
      if (!(await add_new(project))) return false
      view.set_guide_hidden(false)
      await calculate_when_written(project.id)
      return true
    },
    /** The help page's example project, calculated at once. */
    async load_example_project(): Promise<boolean> {
      const project = sample_project(deps.now(), deps.translate)
      if (!(await add_new(project))) return false
      await calculate_when_written(project.id)
      return true
    },
  }
}
