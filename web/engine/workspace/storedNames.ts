// Names and notes in records read from outside (a workspace file, a recovery or cloud copy, a project file),
// brought to the rule every other road in applies before the records are checked: a file written before
// that rule, or by another tool, stays readable instead of carrying a NUL, an escape or a line break into
// the planner, where a table export would refuse it. Records are copied only where a text changes.

import { fingerprint_matches, plan_fingerprint } from '../core/fingerprint'
import type { Project } from '../core/model'
import { clean_name, isPlainObject, one_line_text, printable_text } from '../core/textRules'

/** A stored name that held only characters the rule drops still names its row, so the file stays valid. */
const UNREADABLE_NAME = '\uFFFD'

function storedName(text: string): string {
  const cleaned = clean_name(text)
  return cleaned === '' && text.trim() !== '' ? UNREADABLE_NAME : cleaned
}

type Patch = Record<string, unknown>

function patched(record: Record<string, unknown>, patch: Patch): Record<string, unknown> {
  return Object.keys(patch).length === 0 ? record : { ...record, ...patch }
}

/** The list with each entry mapped, or the same list when no entry changed. */
function mapped(list: unknown, each: (value: unknown) => unknown): unknown {
  if (!Array.isArray(list)) return list
  let changed = false
  const next = list.map((value) => {
    const cleaned = each(value)
    if (cleaned !== value) changed = true
    return cleaned
  })
  return changed ? next : list
}

function textPatch(record: Record<string, unknown>, key: string, rule: (text: string) => string, patch: Patch): void {
  const text = record[key]
  if (typeof text !== 'string') return
  const cleaned = rule(text)
  if (cleaned !== text) patch[key] = cleaned
}

/** A cargo row with its name, its note and the rows carried on its pallet brought to the rule. */
function cleanRow(row: unknown): unknown {
  if (!isPlainObject(row)) return row
  const patch: Patch = {}
  textPatch(row, 'name', storedName, patch)
  textPatch(row, 'note', printable_text, patch)
  const pallet = row.pallet
  if (isPlainObject(pallet)) {
    const items = mapped(pallet.items, (item) => {
      if (!isPlainObject(item)) return item
      const cargo = cleanRow(item.cargo)
      return cargo === item.cargo ? item : { ...item, cargo }
    })
    if (items !== pallet.items) patch.pallet = { ...pallet, items }
  }
  return patched(row, patch)
}

/** A project record as read, with its name and its cargo rows brought to the rule. */
export function clean_project_names(project: unknown): unknown {
  if (!isPlainObject(project)) return project
  const patch: Patch = {}
  textPatch(project, 'name', storedName, patch)
  const cargo = mapped(project.cargo, cleanRow)
  if (cargo !== project.cargo) patch.cargo = cargo
  return patched(project, patch)
}

/**
 * A plan stored with a project whose names changed: one that was made for the project as stored is made for
 * the cleaned one too, since its units and places are the same; any other plan stays as it was read.
 */
export function clean_plan_for(before: unknown, after: unknown, plan: unknown): unknown {
  if (before === after || !isPlainObject(plan)) return plan
  try {
    return fingerprint_matches(before as Project, plan.fingerprint) ? { ...plan, fingerprint: plan_fingerprint(after as Project) } : plan
  } catch {
    // A record too broken to fingerprint is refused by the checks that follow.
    return plan
  }
}

/**
 * The plan of a history entry whose project the rule changed. An entry holds a plan only when that plan fit
 * its project, so it is checked as the workspace's own plans are: against the cleaned project's fingerprint
 * and then unit by unit. A file whose names were changed by another tool (its stored fingerprint still
 * naming the old names) so opens, and a plan that does not fit its project is still refused by that check.
 */
function entryPlanFor(project: unknown, plan: unknown): unknown {
  if (!isPlainObject(plan)) return plan
  try {
    return { ...plan, fingerprint: plan_fingerprint(project as Project) }
  } catch {
    // A record too broken to fingerprint is refused by the checks that follow.
    return plan
  }
}

/** A layout history as read: each entry's project and reason (which may quote a name) brought to the rule. */
export function clean_history_names(history: unknown): unknown {
  if (!isPlainObject(history)) return history
  const entries = mapped(history.entries, (entry) => {
    if (!isPlainObject(entry)) return entry
    const patch: Patch = {}
    textPatch(entry, 'reason', one_line_text, patch)
    const project = clean_project_names(entry.project)
    if (project !== entry.project) {
      patch.project = project
      if (Object.hasOwn(entry, 'plan')) patch.plan = entryPlanFor(project, entry.plan)
    }
    return patched(entry, patch)
  })
  return entries === history.entries ? history : { ...history, entries }
}

/** A snapshot as read: its projects, catalogue and histories brought to the rule before it is checked. */
export function clean_snapshot_names(snapshot: unknown): unknown {
  if (!isPlainObject(snapshot) || !isPlainObject(snapshot.workspace)) return snapshot
  const workspace = snapshot.workspace
  const patch: Patch = {}
  const projects = mapped(workspace.projects, clean_project_names)
  if (projects !== workspace.projects) patch.projects = projects
  const catalog = mapped(workspace.catalog, cleanRow)
  if (catalog !== workspace.catalog) patch.catalog = catalog
  const histories = workspace.histories
  if (isPlainObject(histories)) {
    const cleaned: Record<string, unknown> = {}
    let changed = false
    for (const [id, history] of Object.entries(histories)) {
      const next = clean_history_names(history)
      if (next !== history) changed = true
      Object.defineProperty(cleaned, id, { value: next, enumerable: true, writable: true, configurable: true })
    }
    if (changed) patch.histories = cleaned
  }
  return Object.keys(patch).length === 0 ? snapshot : { ...snapshot, workspace: { ...workspace, ...patch } }
}
