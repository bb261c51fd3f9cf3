// The workspace as it is kept in the cloud: the plain file envelope of the snapshot with nothing that belongs
// to this device only. The AI key, the view preferences and the AI conversations stay local; a cloud copy
// opened here takes them back from the local workspace.
import { default_ai_settings, empty_ai_conversations, encode_workspace_file, decode_workspace_file, exceeds_utf8, validate_snapshot, type WorkspaceSnapshot } from '../../engine/workspace'
import { isPlainObject } from '../../engine/core/textRules'
import { CloudError } from '../../host/contract/cloudError'

export interface CloudDocument {
  format: string
  schemaVersion: 1
  includesSecrets: false
  encryption: null
  data: Record<string, unknown>
}

/** The cloud document of a snapshot; one whose text is above `maxBytes` of UTF-8 is refused as too large. */
export async function to_cloud_document(snapshot: WorkspaceSnapshot, maxBytes: number): Promise<CloudDocument> {
  const shared: WorkspaceSnapshot = {
    ...snapshot,
    preferences: { language: snapshot.preferences.language },
    personalAI: { settings: default_ai_settings(), conversations: empty_ai_conversations() },
  }
  const text = await encode_workspace_file(shared)
  if (exceeds_utf8(text, maxBytes)) throw new CloudError(413, 'size')
  return JSON.parse(text) as CloudDocument
}

function invalid(): never {
  throw new CloudError(422, 'invalid_workspace')
}

/**
 * The snapshot to open from a cloud document, merged with the local one: the local active project when the
 * document has it, the local preferences and AI settings, and the local conversations of the projects it has.
 */
export async function from_cloud_document(document: unknown, local: WorkspaceSnapshot): Promise<WorkspaceSnapshot> {
  if (!isPlainObject(document) || document.encryption !== null || document.includesSecrets !== false) invalid()
  let cloud: WorkspaceSnapshot
  try {
    cloud = (await decode_workspace_file(JSON.stringify(document))).snapshot
  } catch {
    invalid()
  }
  const ids = new Set(cloud.workspace.projects.map((project) => project.id))
  const activeId = ids.has(local.workspace.activeId) ? local.workspace.activeId : cloud.workspace.activeId
  const conversations = Object.fromEntries(Object.entries(local.personalAI.conversations.conversations).filter(([id]) => ids.has(id)))
  try {
    return validate_snapshot({
      ...cloud,
      workspace: { ...cloud.workspace, activeId },
      preferences: structuredClone(local.preferences),
      personalAI: { settings: { ...local.personalAI.settings }, conversations: { version: 1, conversations: structuredClone(conversations) } },
    })
  } catch {
    invalid()
  }
}

/** Whether opening `next` would drop a local conversation that holds turns, a proposal or typed text. */
export function loses_conversation(local: WorkspaceSnapshot, next: WorkspaceSnapshot): boolean {
  const kept = new Set(next.workspace.projects.map((project) => project.id))
  return Object.entries(local.personalAI.conversations.conversations).some(
    ([id, conversation]) => !kept.has(id) && (conversation.turns.length > 0 || conversation.draft !== null || (conversation.composer ?? '') !== ''),
  )
}
