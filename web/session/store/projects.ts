// Which workspace and project the page shows: a restored or opened workspace (a new epoch), a project
// switch, a project added and the first project of a first run. Each starts from a fresh view.
import { DEFAULT_PREFERENCES, shownContainer, type LanguageCode, type Plan, type Preferences, type Project } from '../../engine/core'
import type { Workspace } from '../../engine/workspace'
import type { LayoutHistory, WorkspaceSnapshot } from '../../engine/workspace'
import { refused_while_saving, WAIT_FOR_SAVING } from '../recovery/recoveryController'
import { resolve_experience } from './experience'
import type { CommitPipeline } from './pipeline'
import { activeOf } from '../shared/activeProject'
import type { StoreCore } from './storeCore'
import { EMPTY_UNDO } from '../shared/undoStack'
import { fresh_view } from './view'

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

  return { restore_workspace, switch_project, add_project, start_first_project }
}
