// The start screen's and the planner heading's project actions: a new project, the demo project, the
// table import and opening a workspace file. The page load's first-run tracker follows the project they
// start on the first run.
import { useMemo } from 'react'
import type { PlannerStore } from '../../session/store/store'
import { usePlannerStore } from '../../ui/kit/usePlanner'

export interface ProjectActionHooks {
  /** Opens a workspace file through the open and save flows. */
  openWorkspace?(): void
}

export function project_actions(store: PlannerStore, hooks: ProjectActionHooks = {}) {
  const firstRun = () => store.getState().experience.firstRun
  const { usage } = store

  const startNewProject = () => store.start_new_project('page')
  const loadTrainingProject = () => store.load_training_project()

  function importTable(): void {
    if (firstRun()) usage.start(store.active_project().id)
    store.open_cargo_import()
  }

  function openWorkspace(): void {
    if (store.getState().updates.applying) return
    usage.stop()
    hooks.openWorkspace?.()
  }

  return { startNewProject, loadTrainingProject, importTable, openWorkspace }
}

export type ProjectActions = ReturnType<typeof project_actions>

export function useProjectActions(): ProjectActions {
  const store = usePlannerStore()
  return useMemo(() => project_actions(store, { openWorkspace: () => void store.open_workspace() }), [store])
}
