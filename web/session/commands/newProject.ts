// The one way a new project comes in: the menu's "New project", its shortcut, the sidebar's and the
// project list's buttons, the start screen and the planner heading all start it here; the demo and the
// help page's example add their own projects through the same step.
import { new_project } from '../../engine/core/records'
import type { Project } from '../../engine/core'
import { translate_current } from '../../engine/i18n'
import type { PlannerStore } from '../store/store'

/** The first-run tracker of the page load, where the caller follows the first project. */
export interface ProjectTracking {
  start?(projectId: string): void
  stop?(): void
}

/** Adds a project and makes it active: on the first run it replaces the seed project, afterwards it joins the others. */
export function add_new_project(store: PlannerStore, project: Project): Promise<boolean> {
  return store.getState().experience.firstRun ? store.start_first_project(project) : store.add_project(project)
}

/**
 * A new project from the seed with its name translated. On the first run the cargo form opens on its
 * first row (and the tracker follows it); afterwards the guide is shown again.
 */
export async function start_new_project(store: PlannerStore, tracking: ProjectTracking = {}): Promise<boolean> {
  const project = new_project(store.now(), translate_current)
  const firstRun = store.getState().experience.firstRun
  if (firstRun) tracking.start?.(project.id)
  if (!(await add_new_project(store, project))) {
    if (firstRun) tracking.stop?.()
    return false
  }
  if (firstRun) store.open_cargo_form()
  else store.set_guide_hidden(false)
  return true
}
