// The cloud copies' operations over the typed client and the open workspace: the personal space, the
// cloud copy's version, saving, opening a copy or a history version in place of the local workspace, and
// the downloads. Each reply is checked by the client before anything is recorded, so an answer that does
// not say which version was saved is a failure, never "saved". The panel keeps what it shows and calls these.
import type { WorkspaceSnapshot } from '../../engine/workspace'
import type { CloudClient } from '../../host/services/cloud/cloudClient'
import { CloudError } from '../../host/contract/cloudError'
import { from_cloud_document, to_cloud_document } from '../cloudSync/cloudDocument'
import type { CloudSyncService } from '../cloudSync/cloudSyncService'
import { aiRequestPending } from './copiesModel'
import type { PersonalAIConversations } from '../../engine/workspace'

export interface CopiesWorkspace {
  snapshot(): WorkspaceSnapshot
  /** The workspace's change counter: a restore is refused when it moved since the download began. */
  generation(): number
  restore(snapshot: WorkspaceSnapshot): Promise<void>
  canEdit(): boolean
  conversations(): PersonalAIConversations
  /**
   * The question before unsaved work is given up: "cancel" keeps it, "proceed" lets it go (or there was none),
   * "saved" saved it to its file first. `version` is the copy's that would replace it, null for the latest.
   */
  confirmLeave(version: number | null): Promise<'cancel' | 'proceed' | 'saved'>
}

export interface OpenedCopy {
  version: number | null
}

export interface CloudCopies {
  /** The personal space's organization, or null when none exists yet. */
  personalSpace(): Promise<string | null>
  connectPersonal(userId: string): Promise<string>
  /** The cloud copy's version. */
  version(organization: string): Promise<number>
  /** Saves the workspace as the next cloud version; null when the context changed first. */
  save(organization: string, expectedVersion: number, maxBytes: number, inContext: () => boolean): Promise<number | null>
  /** Opens the cloud copy (or a history version) here; null when there was nothing to open or the context changed. */
  open(organization: string, version: number | null, inContext: () => boolean): Promise<OpenedCopy | null>
  exportCloud(organization: string): Promise<unknown>
  history(organization: string): Promise<{ version: number; createdAt: string }[]>
  versionDocument(organization: string, version: number): Promise<unknown>
}

export function createCloudCopies(deps: { client: CloudClient; workspace: CopiesWorkspace; sync: CloudSyncService }): CloudCopies {
  const { client, workspace, sync } = deps

  function spaceOf(reply: { space: { organization: string } | null }): string | null {
    return reply.space === null ? null : reply.space.organization
  }

  return {
    personalSpace: async () => spaceOf(await client.request('GET /personal-space', {})),
    async connectPersonal(userId) {
      const space = spaceOf(await client.request('POST /personal-space', { body: { expectedUserId: userId } }))
      if (space === null) throw new CloudError(502, 'invalid_personal_space')
      return space
    },
    version: async (organization) => (await client.request('GET /workspace', { organization })).version,
    async save(organization, expectedVersion, maxBytes, inContext) {
      const snapshot = workspace.snapshot()
      const document = await to_cloud_document(snapshot, maxBytes)
      if (!inContext() || !workspace.canEdit()) return null
      const reply = await client.request('PUT /workspace', { organization, body: { expectedVersion, document } })
      if (!inContext()) return null
      await sync.checkpoint(snapshot, reply.version)
      return reply.version
    },
    async open(organization, version, inContext) {
      let generation = workspace.generation()
      // Asks before the unsaved work goes; false when it is kept. Work done while the question was open is not
      // what the answer gave up; saving it to its file is no such change, though it moves the counter.
      const givenUp = async (): Promise<boolean> => {
        const answer = await workspace.confirmLeave(version)
        if (answer === 'cancel') return false
        if (answer === 'saved') generation = workspace.generation()
        else if (workspace.generation() !== generation) throw new CloudError(409, 'local_changed')
        return true
      }
      if (!(await givenUp()) || !inContext()) return null
      const reply = version === null ? await client.request('GET /workspace', { organization }) : await client.request('GET /history/:version', { organization, param: version })
      if (reply.document === undefined || reply.document === null) return null
      // The panel was left during the download: the copy is not opened then, and an edit made meanwhile is
      // what the user turned to, so the refusal is said instead of the copy being dropped without a word.
      if (!inContext()) {
        if (workspace.generation() !== generation) throw new CloudError(409, 'local_changed')
        return null
      }
      if (workspace.generation() !== generation) {
        // Changes made during the download are unsaved work of their own: they are given up only when asked again.
        generation = workspace.generation()
        if (!(await givenUp()) || !inContext()) throw new CloudError(409, 'local_changed')
      }
      const snapshot = await from_cloud_document(reply.document, workspace.snapshot())
      if (aiRequestPending(workspace.conversations())) throw new CloudError(409, 'personal_ai_pending')
      if (workspace.generation() !== generation) throw new CloudError(409, 'local_changed')
      await workspace.restore(snapshot)
      if (version !== null) {
        // An older version opened by hand is not what the cloud holds now: sync must not carry it up by itself.
        sync.disable()
        return { version: null }
      }
      const cloudVersion = (reply as { version: number }).version
      await sync.checkpoint(workspace.snapshot(), cloudVersion)
      return { version: cloudVersion }
    },
    exportCloud: (organization) => client.request('GET /workspace/export', { organization }),
    history: async (organization) => (await client.request('GET /history', { organization })).versions,
    versionDocument: async (organization, version) => (await client.request('GET /history/:version', { organization, param: version })).document,
  }
}
