// What a recovery copy's content is, for telling "changed" from "unchanged": the digest recorded with every
// copy and the fingerprint that lets the autosave skip a commit that would store nothing new.
import { sha256Hex } from '../planner/core'
import { compact_json } from './compactJson'
import { snapshot_json } from './snapshotText'
import { scrub_validated_snapshot, type WorkspaceSnapshot } from './snapshot'

/** The text hashed by `content_digest`: workspace, preferences and personal AI, without the key unless asked. */
export function content_text(snapshot: WorkspaceSnapshot, includeSecrets = false): string {
  const source = includeSecrets ? snapshot : scrub_validated_snapshot(snapshot).snapshot
  return snapshot_json({ workspace: source.workspace, preferences: source.preferences, personalAI: source.personalAI })
}

/** Lowercase hex SHA-256 of the content text; identity and time stamps stay outside it. */
export function content_digest(snapshot: WorkspaceSnapshot, includeSecrets = false): Promise<string> {
  return sha256Hex(content_text(snapshot, includeSecrets))
}

export interface DurableOptions {
  encrypted: boolean
}

/**
 * The fingerprint of what a commit would store. The content is placed as the JSON value it already is rather
 * than as an escaped text: equality means the same in both forms, and a near-50 MiB content is not escaped
 * again. The key is never part of a recovery copy, so `includeSecrets` is always false.
 */
export function durable_fingerprint(snapshot: WorkspaceSnapshot, options: DurableOptions, name: string, baseline: string | null, content = content_text(snapshot)): string {
  const head = compact_json({ workspaceId: snapshot.workspaceId, createdAt: snapshot.createdAt })
  const tail = compact_json({ options: { encrypted: options.encrypted, includeSecrets: false }, name, baseline })
  return `${head.slice(0, -1)},"content":${content},${tail.slice(1)}`
}
