// What a recovery copy's content is, for telling "changed" from "unchanged": the digest recorded with every
// copy and the fingerprint that lets the autosave skip a commit that would store nothing new. Both are taken
// from the content's parts, so a commit with a long history neither encodes nor compares the tens of megabytes
// of its entries again: their UTF-8 and their texts are remembered from the commit before.
import { compact_json } from './compactJson'
import { snapshot_text, type SnapshotText } from './snapshotText'
import { scrub_validated_snapshot, type WorkspaceSnapshot } from './snapshot'
import { sha256_sliced } from './slicedSha256'

/** The content hashed by `content_digest`: workspace, preferences and personal AI, without the key unless asked. */
export function content_of(snapshot: WorkspaceSnapshot, includeSecrets = false): SnapshotText {
  const source = includeSecrets ? snapshot : scrub_validated_snapshot(snapshot).snapshot
  return snapshot_text({ workspace: source.workspace, preferences: source.preferences, personalAI: source.personalAI })
}

/** The text hashed by `content_digest`. */
export function content_text(snapshot: WorkspaceSnapshot, includeSecrets = false): string {
  return content_of(snapshot, includeSecrets).text
}

/**
 * Lowercase hex SHA-256 of the UTF-8 of the content text; identity and time stamps stay outside it. Hashed
 * in slices from the parts' own bytes, so the autosave never holds the page for the whole content.
 */
export function content_digest(snapshot: WorkspaceSnapshot, includeSecrets = false, content = content_of(snapshot, includeSecrets)): Promise<string> {
  return sha256_sliced(content.utf8Chunks())
}

export interface DurableOptions {
  encrypted: boolean
}

/**
 * What a commit would store, kept as its pieces: the text before the content, the content and the text after
 * it. `durable_text` is the text they make; `same_durable` compares two without writing either out.
 */
export interface DurableFingerprint {
  head: string
  content: SnapshotText
  tail: string
}

/**
 * The fingerprint of what a commit would store. The content is placed as the JSON value it already is rather
 * than as an escaped text: equality means the same in both forms, and a near-50 MiB content is not escaped
 * again. The key is never part of a recovery copy, so `includeSecrets` is always false.
 */
export function durable_fingerprint(snapshot: WorkspaceSnapshot, options: DurableOptions, name: string, baseline: string | null, content = content_of(snapshot)): DurableFingerprint {
  const head = compact_json({ workspaceId: snapshot.workspaceId, createdAt: snapshot.createdAt })
  const tail = compact_json({ options: { encrypted: options.encrypted, includeSecrets: false }, name, baseline })
  return { head: `${head.slice(0, -1)},"content":`, content, tail: `,${tail.slice(1)}` }
}

export function durable_text(fingerprint: DurableFingerprint): string {
  return fingerprint.head + fingerprint.content.text + fingerprint.tail
}

/** Whether two fingerprints are the same text. */
export function same_durable(a: DurableFingerprint | null, b: DurableFingerprint): boolean {
  return a !== null && a.head === b.head && a.tail === b.tail && a.content.same(b.content)
}
