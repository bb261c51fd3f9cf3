// The start screen's and the planner heading's project actions: a new project, the demo project, the
// table import and opening a workspace file.
import { useMemo } from 'react'
import { training_project } from '../../engine/core/records'
import { translate_current } from '../../engine/i18n'
import type { PlannerStore } from '../../session/store/store'
import { add_new_project, start_new_project } from '../../session/commands/newProject'
import { usePlannerStore } from '../../ui/kit/usePlanner'

export interface ProjectActionHooks {
  /** The first-run tracker: started for a project, stopped, told of a first cargo row. */
  trackerStart?(projectId: string): void
  trackerStop?(): void
  /** Opens a workspace file through the open and save flows. */
  openWorkspace?(): void
}

export function project_actions(store: PlannerStore, hooks: ProjectActionHooks = {}) {
  const firstRun = () => store.getState().experience.firstRun

  // The menu's "New project", with the first-run tracker following the project where this page has one.
  const startNewProject = () => start_new_project(store, { start: hooks.trackerStart, stop: hooks.trackerStop })

  async function loadTrainingProject(): Promise<boolean> {
    if (!store.can_edit()) return false
    hooks.trackerStop?.()
    const project = training_project(Date.now(), translate_current)
    if (!(await add_new_project(store, project))) return false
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
  return useMemo(() => project_actions(store, { ...hooks, openWorkspace: () => void store.open_workspace() }), [store, hooks])
}
