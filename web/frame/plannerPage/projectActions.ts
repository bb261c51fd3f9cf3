// The start screen's and the planner heading's project actions: a new project, the demo project, the
// table import and opening a workspace file. The page load's first-run tracker follows the project they
// start on the first run.
import { useMemo } from 'react'
import { training_project } from '../../engine/core/records'
import { translate_current } from '../../engine/i18n'
import type { PlannerStore } from '../../session/store/store'
import { add_new_project, start_new_project } from '../../session/commands/newProject'
import { usePlannerStore } from '../../ui/kit/usePlanner'

export interface ProjectActionHooks {
  /** Opens a workspace file through the open and save flows. */
  openWorkspace?(): void
}

export function project_actions(store: PlannerStore, hooks: ProjectActionHooks = {}) {
  const firstRun = () => store.getState().experience.firstRun
  const { usage } = store

  const startNewProject = () => start_new_project(store, { start: (projectId) => void usage.start(projectId), stop: () => usage.stop() })

  async function loadTrainingProject(): Promise<boolean> {
    if (!store.can_edit()) return false
    usage.stop()
    const project = training_project(Date.now(), translate_current)
    if (!(await add_new_project(store, project))) return false
    store.set_guide_hidden(false)
    store.calculation.calculate_plan(store.active_project())
    return true
  }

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
