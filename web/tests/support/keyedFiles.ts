// Protected workspace files that carry the AI key, and the host's stage reply for them, for the tests of
// the desktop codec and the open flow.
import type { CredentialStatus } from '../../host/contract/hostTypes'
import { seal_workspace_text } from '../../engine/workspace/envelope'
import type { WorkspaceSnapshot } from '../../engine/workspace/snapshot'
import { snapshot_json } from '../../engine/workspace/snapshotText'
import { credentialStatus } from '../browser/host_tables.js'
import type { ScriptedAnswer } from '../browser/scripted_host'
import { sampleSnapshot } from '../workspace/fixtures'

export const PASSWORD = 'correct horse'
export const KEY = 'sk-or-v1-abcdefghijklmnop'
export const STAGE = '0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d'

export function withKey(snapshot: WorkspaceSnapshot, key: string): WorkspaceSnapshot {
  return { ...snapshot, personalAI: { ...snapshot.personalAI, settings: { ...snapshot.personalAI.settings, apiKey: key } } }
}

/** A protected file whose head says it carries the key, sealed as the host seals one. */
export async function keyedFile(snapshot: WorkspaceSnapshot = sampleSnapshot()): Promise<string> {
  return seal_workspace_text(snapshot_json(withKey(snapshot, KEY)), PASSWORD, true)
}

/** The host's answer to staging such a file: the snapshot without the key, and a stage unless told otherwise. */
export function stageReply(snapshot: WorkspaceSnapshot, over: Partial<{ stageId: string | null; credential: CredentialStatus }> = {}): ScriptedAnswer {
  return {
    reply: {
      ok: true,
      value: { stageId: STAGE, snapshot: JSON.parse(snapshot_json(snapshot)), includesSecrets: true, keyLabel: 'sk-or-v1-…mnop', credential: credentialStatus, expiresAt: '2026-12-15T10:02:00Z', ...over },
    },
  }
}
