// The undo stack: copies of a project and the plan it had, at most 30 entries between past and future.
import type { CargoRow, Plan, Project } from '../../engine/core'
import { copy_plan, copy_project } from '../../engine/workspace/stateCopy'

export const UNDO_LIMIT = 30

export interface UndoEntry {
  project: Project
  plan?: Plan
  /** Catalogue rows the step added along with the project change: an undo takes them out, a redo puts them back. */
  catalogRows?: CargoRow[]
  /** The assistant's turn whose proposal this step applied: an undo takes its applied mark back, a redo gives it again. */
  aiTurnId?: string
}

export interface UndoStack {
  /** Oldest first. */
  past: UndoEntry[]
  /** Next redo first. */
  future: UndoEntry[]
}

export const EMPTY_UNDO: UndoStack = Object.freeze({ past: [], future: [] }) as unknown as UndoStack

export function undo_entry(project: Project, plan: Plan | undefined): UndoEntry {
  const entry: UndoEntry = { project: copy_project(project) }
  if (plan !== undefined) entry.plan = copy_plan(plan)
  return entry
}

/** A new step: the past cut to its last 29 entries, the entry appended, the future cleared. */
export function push_undo(stack: UndoStack, entry: UndoEntry): UndoStack {
  return { past: [...stack.past.slice(-(UNDO_LIMIT - 1)), entry], future: [] }
}

/** The stack after a successful undo of its last past entry, with `current` put first in the future. */
export function after_undo(stack: UndoStack, current: UndoEntry): UndoStack {
  return { past: stack.past.slice(0, -1), future: [current, ...stack.future] }
}

/** The stack after a successful redo of its first future entry, with `current` appended to the past. */
export function after_redo(stack: UndoStack, current: UndoEntry): UndoStack {
  return { past: [...stack.past, current], future: stack.future.slice(1) }
}
