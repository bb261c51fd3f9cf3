// Store selectors the frame and the planner page share.
import type { Plan, Project } from '../../engine/core/model'
import type { PlannerState } from '../../session/store/store'
import { edits_allowed } from '../../session/store/storeCore'
import { usePlanner } from './usePlanner'

export function activeProjectOf(state: PlannerState): Project {
  const { projects, activeId } = state.workspace
  return projects.find((p) => p.id === activeId) ?? projects[0]!
}

export function useActiveProject(): Project {
  return usePlanner(activeProjectOf)
}

export function useActivePlan(): Plan | undefined {
  return usePlanner((s) => s.workspace.plans[activeProjectOf(s).id])
}

/** False while a commit runs, an update is applied or the recovery controller refuses edits. */
export function useCanEdit(): boolean {
  return usePlanner(edits_allowed)
}
