// Pure parts of the projects page: the duplicate of a project and the figures of its card.
import { containerCount, new_id, NEW_PROJECT_NAME, SAMPLE_PROJECT_NAME, TRAINING_PROJECT_NAME } from '../../engine/core/records'
import type { Project } from '../../engine/core/model'
import { reverse_lookup, translate_current } from '../../engine/i18n'

export const COPY_SUFFIX = ' — копия'

/** A deep copy with a new id and time, named as a copy; plan and history are not carried. */
export function duplicate_project(project: Project, nowIso: string, id: string = new_id()): Project {
  const copy = structuredClone(project)
  return { ...copy, id, name: project.name + COPY_SUFFIX, updatedAt: nowIso }
}

const SEED_NAMES: readonly string[] = [NEW_PROJECT_NAME, TRAINING_PROJECT_NAME, SAMPLE_PROJECT_NAME]

/**
 * The name a project is shown with on every screen: the program's own names (a new project, the demo)
 * are stored in the language they were made in and read in the current one; a name the user gave is
 * shown as typed, even when it happens to be a word the dictionaries know.
 */
export function project_display_name(name: string): string {
  const { key } = reverse_lookup(name.trim())
  return SEED_NAMES.includes(key) ? translate_current(key) : name
}

export function project_unit_count(project: Pick<Project, 'cargo'>): number {
  return project.cargo.reduce((sum, row) => sum + row.quantity, 0)
}

export function project_container_count(project: Pick<Project, 'equipment'>): number {
  return containerCount(project)
}
