// The transport room: the body, axle and container edits of the active project.
import type { Project } from '../../engine/core/model'
import type { ChangeHost } from '../shared/changeHost'
import type { ViewEffects } from '../shared/viewEffects'
import { create_transport } from './transportEdits'

/** What the transport edits read and ask of the store. */
export interface TransportCore {
  deps: { now(): number }
  change: ChangeHost
  effects: ViewEffects
  pipeline: { edit_project(patch: Partial<Project>): Promise<boolean> }
  room(key: 'calculation'): { stop_runs(): void; calculate_plan(project: Project): void }
}

export const transportRoom = {
  key: 'transport' as const,
  create: ({ deps, change, effects, pipeline, room }: TransportCore) => {
    const calculations = room('calculation')
    return create_transport({
      ...change,
      edit_project: (patch) => pipeline.edit_project(patch),
      stop_runs: () => calculations.stop_runs(),
      calculate_plan: (project) => calculations.calculate_plan(project),
      shown_container: effects.shown_container,
      show_container: effects.show_container,
      now: () => deps.now(),
    })
  },
}
