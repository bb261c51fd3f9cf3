// Keys and digests that tell whether two workspaces hold the same content: the workspace itself without the
// active project (which is a local view choice), and separately the local state beside it. Both are written
// as canonical JSON so that member order never makes two equal workspaces look different.
import { compact_json } from './compactJson'
import type { WorkspaceSnapshot } from './snapshot'

/**
 * JSON without spaces whose object members are sorted by key in UTF-16 code-unit order at every depth;
 * arrays keep their order and undefined members are left out. Written as text, because a JavaScript object
 * would put integer-like keys first whatever order they were added in.
 */
export function canonical_json_text(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map((item) => (item === undefined ? 'null' : canonical_json_text(item))).join(',')}]`
  if (typeof value === 'object' && value !== null) {
    const source = value as Record<string, unknown>
    const members = Object.keys(source)
      .filter((key) => source[key] !== undefined)
      .sort(compareUnits)
      .map((key) => `${compact_json(key)}:${canonical_json_text(source[key])}`)
    return `{${members.join(',')}}`
  }
  return compact_json(value) ?? 'null'
}

function compareUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

function withoutActive(workspace: unknown): unknown {
  if (typeof workspace !== 'object' || workspace === null || Array.isArray(workspace)) return workspace
  const { activeId: _active, ...rest } = workspace as Record<string, unknown>
  return rest
}

async function sha256Text(text: string): Promise<string> {
  const digest = await globalThis.crypto.subtle.digest('SHA-256', new TextEncoder().encode(text))
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('')
}

/** Lowercase hex SHA-256 of the canonical workspace a plain envelope object carries, without its active project. */
export function workspace_digest(document: { data: Record<string, unknown> }): Promise<string> {
  return sha256Text(canonical_json_text(withoutActive(document.data.workspace)))
}

/** The content of the snapshot's workspace, without its active project. */
export function workspace_key(snapshot: WorkspaceSnapshot): string {
  return canonical_json_text(withoutActive(snapshot.workspace))
}

/** What is local to this device beside the content: the active project, the preferences and the personal AI. */
export function local_state_key(snapshot: WorkspaceSnapshot): string {
  return canonical_json_text({ activeId: snapshot.workspace.activeId, preferences: snapshot.preferences, personalAI: snapshot.personalAI })
}
