// The start screen's and the planner heading's project actions: a new project, the demo project, the
// table import and opening a workspace file.
import { useMemo } from 'react'
import { new_project, training_project } from '../../engine/core/records'
import { translate_current } from '../../engine/i18n'
import type { PlannerStore } from '../../session/store/store'
import { usePlannerStore } from '../../ui/kit/usePlanner'
import { useWorkspaceFileActions } from '../../ui/files/WorkspaceFiles'

export interface ProjectActionHooks {
  /** The first-run tracker: started for a project, stopped, told of a first cargo row. */
  trackerStart?(projectId: string): void
  trackerStop?(): void
  /** Opens a workspace file through the open and save flows. */
  openWorkspace?(): void
}

export function project_actions(store: PlannerStore, hooks: ProjectActionHooks = {}) {
  const firstRun = () => store.getState().experience.firstRun

  async function startNewProject(): Promise<boolean> {
    if (!store.can_edit()) return false
    const project = new_project(Date.now(), translate_current)
    if (firstRun()) {
      hooks.trackerStart?.(project.id)
      if (!(await store.start_first_project(project))) {
        hooks.trackerStop?.()
        return false
      }
      store.open_cargo_form()
      return true
    }
    if (!(await store.add_project(project))) return false
    store.set_guide_hidden(false)
    return true
  }

  async function loadTrainingProject(): Promise<boolean> {
    if (!store.can_edit()) return false
    hooks.trackerStop?.()
    const project = training_project(Date.now(), translate_current)
    const added = firstRun() ? await store.start_first_project(project) : await store.add_project(project)
    if (!added) return false
    store.set_guide_hidden(false)
    store.calculations.calculate_plan(store.getActiveProject())
    return true
  }

  function importTable(): void {
    if (firstRun()) hooks.trackerStart?.(store.getActiveProject().id)
    store.open_cargo_import()
  }

  function openWorkspace(): void {
    if (store.getState().updateApplying) return
    hooks.trackerStop?.()
    hooks.openWorkspace?.()
  }

  return { startNewProject, loadTrainingProject, importTable, openWorkspace }
}

export type ProjectActions = ReturnType<typeof project_actions>

export function useProjectActions(hooks?: Omit<ProjectActionHooks, 'openWorkspace'>): ProjectActions {
  const store = usePlannerStore()
  const files = useWorkspaceFileActions()
  return useMemo(() => project_actions(store, { ...hooks, openWorkspace: () => void files.open() }), [store, hooks, files])
}
