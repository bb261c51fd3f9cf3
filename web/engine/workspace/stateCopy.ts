// Copies of a project and its plan that history and undo entries keep. Everything is copied deeply except
// what cannot change: a cargo row whose members are all plain values (the store replaces a row, it never
// edits one) stays the same object, and a plan's fingerprint text is shared, as every text is immutable. A
// job's rows carry notes of up to 20,000 characters and its fingerprint holds them all again, so a deep copy
// at every edit would copy megabytes, and the copies would be fingerprinted and written out afresh.
import type { CargoRow, Plan, Project } from '../core'

const flat = (row: CargoRow): boolean => Object.values(row).every((value) => value === null || typeof value !== 'object')

// The members keep their order: the copy is written out as the original would be.
export function copy_project(project: Project): Project {
  const copy: Project = structuredClone({ ...project, cargo: [] as CargoRow[] })
  copy.cargo = project.cargo.map((row) => (flat(row) ? row : structuredClone(row)))
  return copy
}

export function copy_plan(plan: Plan): Plan {
  const copy = structuredClone({ ...plan, fingerprint: '' })
  copy.fingerprint = plan.fingerprint
  return copy
}
