// Automatic sync as the page runs it: the engine over the cloud routes and the open workspace, the binding
// stored on this device while sync is on, and the account context it belongs to. The cloud room drives it
// (context, ticks); the interface shows its state.
import type { WorkspaceSnapshot } from '../../engine/workspace'
import { SharedLimits } from '../../engine/limits/sharedLimits'
import type { CloudClient } from '../../host/services/cloud/cloudClient'
import { CloudError } from '../../host/contract/cloudError'
import { CloudSync, type CloudSyncState } from './cloudSync'
import { read_sync_binding, write_sync_binding, type BindingStorage, type CloudSyncBinding } from './syncBinding'

export interface SyncWorkspace {
  /** The planner can take a restore and make a snapshot now. */
  ready(): boolean
  snapshot(): WorkspaceSnapshot
  /** Opens a snapshot in the planner; false when the planner refused it. */
  restore(snapshot: WorkspaceSnapshot): Promise<boolean>
  /** A personal AI request is running, which a restore would cut off. */
  aiPending(): boolean
}

export interface SyncContext {
  userId: string
  organization: string
}

export interface CloudSyncView extends CloudSyncState {
  preferenceError: boolean
}

export interface CloudSyncService {
  view(): CloudSyncView
  subscribe(listener: () => void): () => void
  /** The account and organization now in use; empty texts when there is none. */
  set_context(context: SyncContext): void
  context(): SyncContext
  /** The organization of a binding stored at start that has not been resumed or dropped yet. */
  startup_organization(): string | null
  checkpoint(snapshot: WorkspaceSnapshot, version: number): Promise<void>
  enable(): void
  disable(): void
  forget(): void
  tick(): Promise<void>
  dispose(): void
}

export interface CloudSyncServiceDeps {
  workspace: SyncWorkspace
  storage: BindingStorage | null
  online(): boolean
  now(): number
  client: CloudClient
}

export function createCloudSyncService(deps: CloudSyncServiceDeps): CloudSyncService {
  const { client } = deps
  let context: SyncContext = { userId: '', organization: '' }
  let startupBinding: CloudSyncBinding | null = read_sync_binding(deps.storage)
  let preferenceError = false
  let disposed = false
  // One object per state, so that the interface can compare snapshots by identity.
  let current: CloudSyncView = { enabled: false, status: 'off', binding: null, preferenceError: false }
  const listeners = new Set<() => void>()

  const engine = new CloudSync({
    ready: () => deps.workspace.ready() && !deps.workspace.aiPending() && context.userId !== '',
    snapshot: () => deps.workspace.snapshot(),
    maxBytes: SharedLimits.cloudCopyBytes,
    status: (organization, signal) => client.request('GET /workspace/status', { organization, signal }),
    read: (organization, signal) => client.request('GET /workspace', { organization, signal }),
    write: (organization, body, signal) => client.request('PUT /workspace', { organization, signal, body }),
    restore: async (snapshot) => {
      if (!(await deps.workspace.restore(snapshot))) throw new CloudError(409, 'local_restore_refused')
    },
    changed: (state) => {
      if (disposed) return
      // A stopped sync keeps its binding in memory only: a later start must not resume it by itself.
      preferenceError = !write_sync_binding(deps.storage, state.enabled && state.binding ? state.binding : null)
      current = { ...state, preferenceError }
      for (const listener of [...listeners]) listener()
    },
    online: deps.online,
    now: deps.now,
  })

  const key = (c: SyncContext) => (c.userId !== '' && c.organization !== '' ? `${c.userId}:${c.organization}` : '')

  function resumeStartup(): void {
    const binding = startupBinding
    if (binding === null || key(context) === '' || !deps.workspace.ready()) return
    if (binding.userId !== context.userId) {
      startupBinding = null
      engine.forget()
    } else if (binding.organization === context.organization) {
      startupBinding = null
      engine.resume(binding)
      void engine.tick()
    }
  }

  return {
    view: () => current,
    subscribe(listener) {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
    context: () => ({ ...context }),
    startup_organization: () => startupBinding?.organization ?? null,
    set_context(next) {
      const before = key(context)
      context = { ...next }
      if (before !== '' && key(context) !== before) {
        startupBinding = null
        engine.forget()
      }
      resumeStartup()
    },
    async checkpoint(snapshot, version) {
      if (context.userId === '') return
      await engine.checkpoint(context.userId, context.organization, snapshot, version)
    },
    enable() {
      const binding = engine.state().binding
      if (binding === null || binding.userId !== context.userId || binding.organization !== context.organization) return
      engine.resume(binding)
      void engine.tick()
    },
    disable() {
      engine.stop()
      startupBinding = null
    },
    forget() {
      engine.forget()
      startupBinding = null
    },
    async tick() {
      resumeStartup()
      await engine.tick()
    },
    dispose() {
      // Stopped without publishing: the stored binding stays for the next start.
      disposed = true
      engine.stop()
      listeners.clear()
    },
  }
}
