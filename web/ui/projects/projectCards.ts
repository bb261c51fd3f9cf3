// Pure parts of the project list: its order, the recent projects, the duplicate of a project and the figures of its card.
import { containerCount, new_id, place_count } from '../../engine/core/records'
import type { Project } from '../../engine/core/model'

const RECENT_PROJECT_COUNT = 4
const COPY_SUFFIX = ' — копия'

/** Newest `updatedAt` first (the timestamps compare as text); at most four. */
export function recent_projects<P extends Pick<Project, 'updatedAt'>>(projects: readonly P[]): P[] {
  return sorted_by_update(projects).slice(0, RECENT_PROJECT_COUNT)
}

export function sorted_by_update<P extends Pick<Project, 'updatedAt'>>(projects: readonly P[]): P[] {
  return [...projects].sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0))
}

/** A deep copy with a new id and time, named as a copy; plan and history are not carried. */
export function duplicate_project(project: Project, nowIso: string, id: string = new_id()): Project {
  const copy = structuredClone(project)
  return { ...copy, id, name: project.name + COPY_SUFFIX, updatedAt: nowIso }
}

export function project_unit_count(project: Pick<Project, 'cargo'>): number {
  return place_count(project.cargo)
}

export function project_container_count(project: Pick<Project, 'equipment'>): number {
  return containerCount(project)
}
