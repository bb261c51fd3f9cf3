// The dialogue state key: the text of a project and plan's present state that a dialog or a personal AI
// proposal remembers when it starts, and that its commit must still match. Two states are the same exactly
// when their keys are equal.
import { canonical_json, plan_fingerprint, type Plan, type Project } from '../core'

function byCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

export function dialogue_state_key(project: Project, plan: Plan | undefined): string {
  // Blanks around row names and planning notes do not change the state.
  const trimmed: Project = { ...project, cargo: project.cargo.map((row) => ({ ...row, name: row.name.trim() })) }
  if (project.planningNotes !== undefined) trimmed.planningNotes = project.planningNotes.map((note) => note.trim())
  const key: unknown[] = [project.name.trim(), project.reference, project.origin, project.destination, JSON.parse(plan_fingerprint(trimmed))]
  if (project.securing !== undefined) key.push({ securing: canonical_json(project.securing) })
  if (project.unitIdentifiers !== undefined) key.push({ unitIdentifiers: canonical_json(project.unitIdentifiers) })
  const placements = [...(plan?.placements ?? [])]
    .sort((a, b) => byCodeUnits(a.unitId, b.unitId))
    .map((p) => [p.unitId, p.container, p.x, p.y, p.z, p.length, p.width, p.height, p.cylinderAxis ?? 'z', p.orientationCode ?? '', p.step])
  const unplaced = [...(plan?.unplaced ?? [])]
    .sort((a, b) => byCodeUnits(a.cargoId, b.cargoId) || a.instance - b.instance)
    .map((u) => [u.cargoId, u.instance])
  key.push(placements, unplaced)
  return JSON.stringify(key)
}
