// The start screen's and the planner heading's project actions: a new project, the demo project, the
// table import and opening a workspace file.
import { useMemo } from 'react'
import { new_project, training_project } from '../../engine/core/records'
import { translate_current } from '../../engine/i18n'
import type { PlannerStore } from '../../session/store/store'
import { usePlannerStore } from '../../ui/kit/usePlanner'
import { useWorkspaceFileActions } from '../../ui/files/WorkspaceFiles'

let requestSeq = 0

/** Opens the cargo tab's form with a new row, a row by id, or the table import. */
export function request_cargo(store: PlannerStore, kind: 'new-row' | 'row' | 'import', rowId?: string): void {
  requestSeq += 1
  store.setPreferences({ page: 'planner', tab: 'cargo' })
  store.setView({ cargoRequest: rowId === undefined ? { kind, seq: requestSeq } : { kind, rowId, seq: requestSeq } })
}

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
      request_cargo(store, 'new-row')
      return true
    }
    if (!(await store.add_project(project))) return false
    store.setView({ guideHidden: false })
    return true
  }

  async function loadTrainingProject(): Promise<boolean> {
    if (!store.can_edit()) return false
    hooks.trackerStop?.()
    const project = training_project(Date.now(), translate_current)
    const added = firstRun() ? await store.start_first_project(project) : await store.add_project(project)
    if (!added) return false
    store.setView({ guideHidden: false })
    store.calculations.calculate_plan(store.getActiveProject())
    return true
  }

  function importTable(): void {
    if (firstRun()) hooks.trackerStart?.(store.getActiveProject().id)
    request_cargo(store, 'import')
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
