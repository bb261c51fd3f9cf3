// A project's layout history: every accepted change appends the state after it, so the user can look at,
// compare and restore any earlier state and mark one version as the reference ("anchor"). Entries are never
// removed or rewritten; only the anchor changes.
import { fingerprint_matches, format_rfc3339_utc, new_id, plan_fingerprint, validate_project, verify_plan, type Plan, type Project } from '../core'
import { isPlainObject } from '../core/textRules'
import { REASON_STATE_BEFORE, restored_version_reason } from './changeReasons'
import { fail, HISTORY_CORRUPTED } from './messages'
import { copy_plan, copy_project } from './stateCopy'

export const MAX_HISTORY_ENTRIES = 20000

export interface HistoryEntry {
  id: string
  /** Shown to the user; strictly increasing along the entries. */
  number: number
  createdAt: string
  /** The stored source-language reason. */
  reason: string
  project: Project
  /** Present only when the plan passed the plan check for `project` when the entry was made. */
  plan?: Plan
  /** The entry whose state this one restored. */
  restoredFrom?: string
}

export interface LayoutHistory {
  entries: HistoryEntry[]
  /** Always the id of the last entry. */
  currentId: string
  anchorId?: string
}

export interface HistoryState {
  project: Project
  plan?: Plan | undefined
}

// The key of a state in two pieces: the fingerprint holds every cargo row, notes included (megabytes for a
// long job), and is the very same text for the same rows, so two keys compare piece by piece at once.
interface StateKey {
  head: string
  fingerprint: string
}

function stateKey(project: Project, plan?: Plan): StateKey {
  const fingerprint = plan_fingerprint(project)
  const key: unknown[] = [project.name, project.reference, project.origin, project.destination]
  if (project.securing !== undefined) key.push({ securing: JSON.stringify(project.securing) })
  if (project.unitIdentifiers !== undefined) key.push({ unitIdentifiers: JSON.stringify(project.unitIdentifiers) })
  const current = plan !== undefined && (plan.fingerprint === fingerprint || fingerprint_matches(project, plan.fingerprint))
  key.push(current ? { placements: plan.placements, unplaced: plan.unplaced, floorFirst: plan.floorFirst } : null)
  return { head: JSON.stringify(key), fingerprint }
}

const sameKey = (a: StateKey, b: StateKey) => a.head === b.head && a.fingerprint === b.fingerprint

/** The text that decides whether two states of a project differ. */
export function history_state_key(project: Project, plan?: Plan): string {
  // The JSON before the fingerprint is a closed array, so the joined text is unambiguous.
  const { head, fingerprint } = stateKey(project, plan)
  return head + fingerprint
}

// Entries are never changed once made, so the key of an entry's state is worked out once per entry object;
// the entry a commit appends gets the key its state was compared by.
const entryKeys = new WeakMap<HistoryEntry, StateKey>()

function entryKey(entry: HistoryEntry): StateKey {
  let key = entryKeys.get(entry)
  if (key === undefined) {
    key = stateKey(entry.project, entry.plan)
    entryKeys.set(entry, key)
  }
  return key
}

function entryFor(state: HistoryState, number: number, reason: string, at: number, restoredFrom: string | undefined): HistoryEntry {
  const entry: HistoryEntry = { id: new_id(), number, createdAt: format_rfc3339_utc(at), reason, project: copy_project(state.project) }
  if (state.plan !== undefined && verify_plan(state.project, state.plan)) entry.plan = copy_plan(state.plan)
  if (restoredFrom !== undefined) entry.restoredFrom = restoredFrom
  // The entry holds exact copies of a state whose plan has just passed its check: the history check that
  // follows at the commit need not check the copied plan again.
  if (validate_project(state.project).length === 0) soundEntries.add(entry)
  return entry
}

function withEntries(entries: HistoryEntry[], anchorId: string | undefined): LayoutHistory {
  const history: LayoutHistory = { entries, currentId: entries[entries.length - 1]!.id }
  if (anchorId !== undefined) history.anchorId = anchorId
  return history
}

/**
 * The history after a change from `previous` to `next`; the argument is not modified. A state that reached the
 * workspace without an entry (a first change, an imported project) is recorded first as "state before changes";
 * a change that leaves the state key equal adds nothing, except a restore, which always adds its entry.
 */
export function append_history(
  history: LayoutHistory | undefined,
  previous: HistoryState,
  next: HistoryState,
  reason: string,
  restoredFrom?: string,
  at: number = Date.now(),
): LayoutHistory {
  const entries = history ? [...history.entries] : []
  const anchorId = history?.anchorId
  const nextNumber = () => (entries.length === 0 ? 1 : entries[entries.length - 1]!.number + 1)
  const previousKey = stateKey(previous.project, previous.plan)
  const current = history ? entries.find((e) => e.id === history.currentId) : undefined
  if (!current || !sameKey(entryKey(current), previousKey)) {
    const before = entryFor(previous, nextNumber(), REASON_STATE_BEFORE, at, undefined)
    // Its plan is the previous one only when that passed the check; otherwise the key is its own.
    if (before.plan !== undefined || previous.plan === undefined) entryKeys.set(before, previousKey)
    entries.push(before)
  }
  const nextKey = stateKey(next.project, next.plan)
  if (restoredFrom === undefined && sameKey(previousKey, nextKey)) return withEntries(entries, anchorId)
  const added = entryFor(next, nextNumber(), reason, at, restoredFrom)
  if (added.plan !== undefined || next.plan === undefined) entryKeys.set(added, nextKey)
  entries.push(added)
  return withEntries(entries, anchorId)
}

/** True only for a well-formed history whose every project and plan passes its check. */
export function check_history(value: unknown): value is LayoutHistory {
  if (!isPlainObject(value) || !Array.isArray(value.entries) || value.entries.length === 0) return false
  const entries = value.entries as unknown[]
  const last = entries[entries.length - 1]
  if (!isPlainObject(last) || last.id !== value.currentId) return false
  if (value.anchorId !== undefined && !entries.some((e) => isPlainObject(e) && e.id === value.anchorId)) return false
  const seen = new Set<string>()
  let previousNumber = 0
  for (const entry of entries) {
    if (!isPlainObject(entry) || typeof entry.id !== 'string' || seen.has(entry.id)) return false
    seen.add(entry.id)
    if (typeof entry.number !== 'number' || !Number.isInteger(entry.number) || entry.number <= previousNumber) return false
    previousNumber = entry.number
    if (typeof entry.reason !== 'string' || typeof entry.createdAt !== 'string') return false
    if (!entryStateSound(entry)) return false
  }
  return true
}

// Entries are never changed once made and keep their identity in the store, so the project and plan checks,
// the costly part (thousands of placements per entry), run once per entry object, not at every commit.
const soundEntries = new WeakSet<object>()

function entryStateSound(entry: Record<string, unknown>): boolean {
  if (soundEntries.has(entry)) return true
  if (validate_project(entry.project).length > 0) return false
  if (entry.plan !== undefined && !verify_plan(entry.project as Project, entry.plan)) return false
  soundEntries.add(entry)
  return true
}

// The loaded form of an entry, kept per entry object so that a history loaded again shares it and its
// fingerprint is not recomputed.
const loadedEntries = new WeakMap<object, HistoryEntry>()

function loadedEntry(entry: HistoryEntry): HistoryEntry {
  const known = loadedEntries.get(entry)
  if (known !== undefined) return known
  const copy: HistoryEntry = { ...entry }
  if (entry.plan !== undefined) copy.plan = { ...entry.plan, fingerprint: plan_fingerprint(entry.project) }
  loadedEntries.set(entry, copy)
  // The copy holds the same project and a plan differing only in its recomputed fingerprint: it is sound too.
  soundEntries.add(copy)
  loadedEntries.set(copy, copy)
  return copy
}

/**
 * A copy of a checked history in which every entry's plan carries the fingerprint of its own project. Entries
 * are never changed once made, so the copy shares the entries' projects and placements with the value read
 * (a deep copy of a history near its limit would cost seconds); only the rewritten plans are new objects.
 */
export function load_history(value: unknown): LayoutHistory {
  if (!check_history(value)) fail(HISTORY_CORRUPTED)
  const entries = value.entries.map(loadedEntry)
  return withEntries(entries, value.anchorId)
}

/** What the history dialog hands to the change pipeline to restore an entry into the active project. */
export interface RestoreRequest {
  project: Project
  plan: Plan | undefined
  reason: string
  restoredFrom: string
}

/** The commit that restores `entry`: its project under the active project's id, stamped now, with its plan. */
export function restore_version(entry: HistoryEntry, activeProjectId: string, at: number = Date.now()): RestoreRequest {
  const project: Project = { ...structuredClone(entry.project), id: activeProjectId, updatedAt: format_rfc3339_utc(at) }
  return { project, plan: entry.plan ? structuredClone(entry.plan) : undefined, reason: restored_version_reason(entry.number), restoredFrom: entry.id }
}

/** Restoring is offered for every entry but the current one. */
export function can_restore(history: LayoutHistory, entryId: string): boolean {
  return entryId !== history.currentId && history.entries.some((e) => e.id === entryId)
}

/** Only an entry that carries a plan can become the anchor. */
export function can_anchor(history: LayoutHistory, entryId: string): boolean {
  return history.entries.some((e) => e.id === entryId && e.plan !== undefined)
}

/** The history with the anchor moved to `entryId` (no new entry), or null when that entry cannot be the anchor. */
export function set_history_anchor(history: LayoutHistory, entryId: string): LayoutHistory | null {
  if (!can_anchor(history, entryId)) return null
  return { ...history, anchorId: entryId }
}
