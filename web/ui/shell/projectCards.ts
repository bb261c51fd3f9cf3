// Pure parts of the projects page: the duplicate of a project and the figures of its card.
import { containerCount, new_id } from '../../engine/core/records'
import type { Project } from '../../engine/core/model'

export const COPY_SUFFIX = ' — копия'

/** A deep copy with a new id and time, named as a copy; plan and history are not carried. */
export function duplicate_project(project: Project, nowIso: string, id: string = new_id()): Project {
  const copy = structuredClone(project)
  return { ...copy, id, name: project.name + COPY_SUFFIX, updatedAt: nowIso }
}

export function project_unit_count(project: Pick<Project, 'cargo'>): number {
  return project.cargo.reduce((sum, row) => sum + row.quantity, 0)
}

export function project_container_count(project: Pick<Project, 'equipment'>): number {
  return containerCount(project)
}
