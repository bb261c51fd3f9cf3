// The compact JSON of a snapshot, assembled from remembered texts of history entries: they never change once
// made and keep their identity from commit to commit (the snapshot check passes them through), so a commit
// writes only what is new instead of the whole workspace (tens of megabytes with long histories). The text is exactly
// `compact_json` of the same value: members in the object's own key order, members whose value JSON leaves
// out skipped, every part written by `compact_json` itself.
import type { Workspace } from '../planner/core'
import { compact_json } from './compactJson'

const texts = new WeakMap<object, string>()

/** The compact JSON of a value that is never changed once made, written once per object. */
function remembered(value: unknown): string {
  if (value === null || typeof value !== 'object') return compact_json(value)
  let text = texts.get(value)
  if (text === undefined) {
    text = compact_json(value)
    texts.set(value, text)
  }
  return text
}

const omitted = (value: unknown) => value === undefined || typeof value === 'function' || typeof value === 'symbol'

// Texts are joined with "+", which links them without copying; `join` would copy every entry's text again.
function joined(parts: readonly string[]): string {
  let text = ''
  for (let i = 0; i < parts.length; i++) text = i === 0 ? parts[i]! : text + ',' + parts[i]!
  return text
}

function objectText(value: object, member: (key: string, value: unknown) => string): string {
  const parts: string[] = []
  for (const [key, item] of Object.entries(value)) {
    if (!omitted(item)) parts.push(compact_json(key) + ':' + member(key, item))
  }
  return '{' + joined(parts) + '}'
}

const isObject = (value: unknown): value is object => value !== null && typeof value === 'object' && !Array.isArray(value)

function historyText(history: unknown): string {
  if (!isObject(history)) return compact_json(history)
  return objectText(history, (key, value) => (key === 'entries' && Array.isArray(value) ? '[' + joined(value.map((entry) => (omitted(entry) ? 'null' : remembered(entry)))) + ']' : compact_json(value)))
}

/** `compact_json(workspace)`, with the history entries taken from remembered texts. */
export function workspace_json(workspace: Workspace): string {
  return objectText(workspace, (key, value) => (key === 'histories' && isObject(value) ? objectText(value, (_id, item) => historyText(item)) : compact_json(value)))
}

/** `compact_json(value)` for a snapshot or content record whose `workspace` member is a workspace. */
export function snapshot_json<T extends { workspace: Workspace }>(value: T): string {
  return objectText(value, (key, item) => (key === 'workspace' && isObject(item) ? workspace_json(item as Workspace) : compact_json(item)))
}
