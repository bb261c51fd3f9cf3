// Automatic sync between the workspace open here and the cloud workspace of one organization. Each tick
// compares the local content and the cloud version with the binding, then uploads, downloads or stops with a
// conflict; a change made on both sides is never overwritten. A stop raises `generation`, which makes every
// awaited step of a tick still running return without effect.
import { local_state_key, workspace_digest, workspace_key, type WorkspaceSnapshot } from '../../engine/workspace'
import { CloudError } from '../../host/contract/cloudError'
import { from_cloud_document, loses_conversation, to_cloud_document, type CloudDocument } from './cloudDocument'
import { parse_sync_binding, type CloudSyncBinding } from './syncBinding'

export type CloudSyncStatus = 'off' | 'waiting' | 'syncing' | 'synced' | 'conflict' | 'workspace_changed' | 'error' | 'offline'

export interface CloudSyncState {
  enabled: boolean
  status: CloudSyncStatus
  binding: CloudSyncBinding | null
}

export interface CloudSyncAdapter {
  ready(): boolean
  snapshot(): WorkspaceSnapshot
  maxBytes: number
  status(organization: string, signal: AbortSignal): Promise<unknown>
  read(organization: string, signal: AbortSignal): Promise<unknown>
  write(organization: string, body: { expectedVersion: number; document: CloudDocument }, signal: AbortSignal): Promise<unknown>
  restore(snapshot: WorkspaceSnapshot): Promise<void> | void
  changed(state: CloudSyncState): void
  /** Whether the browser reports a connection; a failure while it does not is "offline". */
  online(): boolean
  now(): number
}

/** A tick gives up after this long, so that a hung request cannot hold sync forever. */
export const TICK_TIMEOUT_MS = 45_000
/** An unchanged workspace asks the cloud for its version at most this often. */
export const POLL_INTERVAL_MS = 15_000

// The cloud's version in a reply; anything else would corrupt the binding, so it fails the tick.
function versionOf(reply: unknown): number {
  const version = typeof reply === 'object' && reply !== null ? (reply as { version?: unknown }).version : undefined
  if (typeof version !== 'number' || !Number.isSafeInteger(version) || version <= 0) throw new CloudError(502, 'unavailable')
  return version
}

function documentOf(reply: unknown): unknown {
  return typeof reply === 'object' && reply !== null ? (reply as { document?: unknown }).document : undefined
}

export class CloudSync {
  private binding: CloudSyncBinding | null = null
  private enabled = false
  private generation = 0
  private running = false
  private abort: AbortController | null = null
  private status: CloudSyncStatus = 'off'
  private lastPoll = 0

  constructor(private readonly adapter: CloudSyncAdapter) {}

  state(): CloudSyncState {
    return { enabled: this.enabled, status: this.status, binding: this.binding === null ? null : { ...this.binding } }
  }

  private publish(status: CloudSyncStatus): void {
    this.status = status
    this.adapter.changed(this.state())
  }

  stop(status: CloudSyncStatus = 'off'): void {
    this.generation += 1
    this.abort?.abort()
    this.abort = null
    this.enabled = false
    this.publish(status)
  }

  forget(): void {
    this.stop()
    this.binding = null
    this.publish('off')
  }

  resume(binding: unknown): void {
    const parsed = parse_sync_binding(binding)
    if (parsed === null) throw new Error('Invalid sync binding')
    this.stop()
    this.binding = parsed
    this.enabled = true
    this.publish('waiting')
  }

  /** Records that the workspace now equals the cloud version `version` (after a save or an open by hand). */
  async checkpoint(userId: string, organization: string, snapshot: WorkspaceSnapshot, version: number): Promise<void> {
    const generation = this.generation
    const digest = await workspace_digest(await to_cloud_document(snapshot, this.adapter.maxBytes))
    if (generation !== this.generation) return
    this.binding = { userId, organization, workspaceId: snapshot.workspaceId, version, digest }
    this.publish(this.enabled ? 'synced' : 'off')
  }

  async tick(): Promise<void> {
    if (!this.enabled || this.running || this.binding === null || !this.adapter.ready()) return
    this.running = true
    const generation = this.generation
    const bound = { ...this.binding }
    const controller = new AbortController()
    this.abort = controller
    const timer = globalThis.setTimeout(() => controller.abort(), TICK_TIMEOUT_MS) as unknown as number
    const alive = () => this.enabled && this.generation === generation && !controller.signal.aborted
    try {
      await this.runTick(bound, controller.signal, alive)
    } catch (error) {
      if (this.generation === generation && this.enabled) this.fail(error)
    } finally {
      globalThis.clearTimeout(timer)
      if (this.abort === controller) this.abort = null
      this.running = false
    }
  }

  private fail(error: unknown): void {
    if (error instanceof CloudError && error.status === 409) this.stop('conflict')
    else if (error instanceof CloudError && (error.status === 401 || error.status === 403)) this.stop('error')
    else {
      // Not a new generation: the binding stays as it is and the user can switch sync on again.
      this.enabled = false
      this.publish(this.adapter.online() ? 'error' : 'offline')
    }
  }

  private settle(bound: CloudSyncBinding, change: Partial<CloudSyncBinding>): void {
    this.binding = { ...bound, ...change }
    this.publish('synced')
  }

  private async runTick(bound: CloudSyncBinding, signal: AbortSignal, alive: () => boolean): Promise<void> {
    const { adapter } = this
    const organization = bound.organization
    const first = adapter.snapshot()
    if (first.workspaceId !== bound.workspaceId) return this.stop('workspace_changed')
    const document = await to_cloud_document(first, adapter.maxBytes)
    const digest = await workspace_digest(document)
    if (!alive()) return
    if (digest === bound.digest && adapter.now() - this.lastPoll < POLL_INTERVAL_MS) return this.publish('synced')

    this.publish('syncing')
    const cloudVersion = versionOf(await adapter.status(organization, signal))
    if (!alive()) return
    if (!adapter.ready()) return this.publish('waiting')
    this.lastPoll = adapter.now()

    if (cloudVersion !== bound.version) return this.download(bound, signal, alive)

    if (digest !== bound.digest) {
      if (adapter.snapshot().workspaceId !== bound.workspaceId) return this.stop('workspace_changed')
      if (!adapter.ready()) return this.publish('waiting')
      const written = versionOf(await adapter.write(organization, { expectedVersion: bound.version, document }, signal))
      if (!alive()) return
      return this.settle(bound, { version: written, digest })
    }
    this.publish('synced')
  }

  // The cloud moved. The local workspace is read again before and after every wait, so that an edit made
  // while the cloud copy was downloading is never overwritten by it.
  private async download(bound: CloudSyncBinding, signal: AbortSignal, alive: () => boolean): Promise<void> {
    const { adapter } = this
    const reply = await adapter.read(bound.organization, signal)
    if (!alive()) return
    const cloudDocument = documentOf(reply)
    if (typeof cloudDocument !== 'object' || cloudDocument === null) return this.stop('conflict')
    const version = versionOf(reply)
    const cloudDigest = await workspace_digest(cloudDocument as CloudDocument)
    if (!alive()) return

    const before = adapter.snapshot()
    const localState = local_state_key(before)
    const localDigest = await workspace_digest(await to_cloud_document(before, adapter.maxBytes))
    if (!alive()) return
    if (before.workspaceId !== bound.workspaceId) return this.stop('workspace_changed')
    if (localDigest === cloudDigest) return this.settle(bound, { version, digest: cloudDigest })
    if (localDigest !== bound.digest) return this.stop('conflict')

    const next = await from_cloud_document(cloudDocument, before)
    if (!alive()) return
    if (!adapter.ready()) return
    if (loses_conversation(before, next)) return this.stop('conflict')

    const later = adapter.snapshot()
    const content = workspace_key(later)
    const laterDigest = await workspace_digest(await to_cloud_document(later, adapter.maxBytes))
    if (!alive()) return
    if (later.workspaceId !== bound.workspaceId || laterDigest !== bound.digest) return this.stop('conflict')

    const now = adapter.snapshot()
    if (now.workspaceId !== bound.workspaceId) return this.stop('workspace_changed')
    if (workspace_key(now) !== content) return this.stop('conflict')
    if (local_state_key(now) !== localState || !adapter.ready()) return this.publish('waiting')

    await adapter.restore(next)
    if (!alive()) return
    this.settle(bound, { workspaceId: next.workspaceId, version, digest: cloudDigest })
  }
}
