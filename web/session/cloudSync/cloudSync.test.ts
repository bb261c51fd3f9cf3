import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SharedLimits } from '../../engine/limits/sharedLimits'
import type { WorkspaceSnapshot } from '../../engine/workspace'
import { validate_snapshot, workspace_digest } from '../../engine/workspace'
import { CloudError } from '../../host/contract/cloudError'
import { projectWithPlan, sampleSnapshot } from '../../tests/workspace/fixtures'
import { to_cloud_document, type CloudDocument } from './cloudDocument'
import { CloudSync, type CloudSyncAdapter, type CloudSyncState } from './cloudSync'
import { parse_sync_binding } from './syncBinding'
import { settle } from '../../tests/support/settle'

const ORG = 'org-1'
const USER = 'user-1'

function renamed(snapshot: WorkspaceSnapshot, name: string): WorkspaceSnapshot {
  const [first, ...rest] = snapshot.workspace.projects
  return validate_snapshot({ ...snapshot, workspace: { ...snapshot.workspace, projects: [{ ...first!, name }, ...rest] } })
}

/** The cloud's side: one workspace with a version that a write must name to replace it. */
class FakeCloud {
  version = 1
  document: CloudDocument | null = null
  calls: string[] = []
  failWith: { on: 'status' | 'read' | 'write'; error: unknown } | null = null
  beforeReadReturns: (() => void) | null = null

  private check(on: 'status' | 'read' | 'write') {
    this.calls.push(on)
    if (this.failWith?.on === on) throw this.failWith.error
  }
  async status(): Promise<unknown> {
    this.check('status')
    return { version: this.version }
  }
  async read() {
    this.check('read')
    this.beforeReadReturns?.()
    return { version: this.version, document: this.document }
  }
  async write(body: { expectedVersion: number; document: CloudDocument }) {
    this.check('write')
    if (body.expectedVersion !== this.version) throw new CloudError(409, 'conflict')
    this.version += 1
    this.document = body.document
    return { version: this.version }
  }
  async publish(snapshot: WorkspaceSnapshot) {
    this.version += 1
    this.document = await to_cloud_document(snapshot, SharedLimits.cloudCopyBytes)
  }
}

interface Rig {
  sync: CloudSync
  cloud: FakeCloud
  local: { snapshot: WorkspaceSnapshot; online: boolean; ready: boolean; now: number }
  restored: WorkspaceSnapshot[]
  states: CloudSyncState[]
}

async function rig(start: WorkspaceSnapshot = sampleSnapshot()): Promise<Rig> {
  const cloud = new FakeCloud()
  cloud.document = await to_cloud_document(start, SharedLimits.cloudCopyBytes)
  const local = { snapshot: start, online: true, ready: true, now: 1_000_000 }
  const restored: WorkspaceSnapshot[] = []
  const states: CloudSyncState[] = []
  const adapter: CloudSyncAdapter = {
    ready: () => local.ready,
    snapshot: () => local.snapshot,
    maxBytes: SharedLimits.cloudCopyBytes,
    status: () => cloud.status(),
    read: () => cloud.read(),
    write: (_org, body) => cloud.write(body),
    restore: (snapshot) => {
      restored.push(snapshot)
      local.snapshot = snapshot
    },
    changed: (state) => states.push(state),
    online: () => local.online,
    now: () => local.now,
  }
  const sync = new CloudSync(adapter)
  await sync.checkpoint(USER, ORG, start, cloud.version)
  sync.resume(sync.state().binding)
  return { sync, cloud, local, restored, states }
}

describe('a sync tick', () => {
  const cases: {
    name: string
    local?: (s: WorkspaceSnapshot) => WorkspaceSnapshot
    cloud?: (s: WorkspaceSnapshot) => WorkspaceSnapshot
    status: CloudSyncState['status']
    writes: number
    restores: number
    version: number
  }[] = [
    { name: 'neither side changed', status: 'synced', writes: 0, restores: 0, version: 1 },
    { name: 'only the local side changed: uploads', local: (s) => renamed(s, 'Local'), status: 'synced', writes: 1, restores: 0, version: 2 },
    { name: 'only the cloud changed: opens the cloud copy', cloud: (s) => renamed(s, 'Cloud'), status: 'synced', writes: 0, restores: 1, version: 2 },
    { name: 'both changed: conflict', local: (s) => renamed(s, 'Local'), cloud: (s) => renamed(s, 'Cloud'), status: 'conflict', writes: 0, restores: 0, version: 1 },
    { name: 'both changed to the same content: takes the version only', local: (s) => renamed(s, 'Same'), cloud: (s) => renamed(s, 'Same'), status: 'synced', writes: 0, restores: 0, version: 2 },
    { name: 'another workspace is open', local: (s) => ({ ...s, workspaceId: '5d0f6a1c-2b3e-4f70-8a91-b2c3d4e5f607' }), status: 'workspace_changed', writes: 0, restores: 0, version: 1 },
  ]

  it.each(cases)('$name', async ({ local, cloud, status, writes, restores, version }) => {
    const r = await rig()
    const start = r.local.snapshot
    if (cloud) await r.cloud.publish(cloud(start))
    if (local) r.local.snapshot = local(start)
    await r.sync.tick()
    expect(r.sync.state().status).toBe(status)
    expect(r.cloud.calls.filter((c) => c === 'write')).toHaveLength(writes)
    expect(r.restored).toHaveLength(restores)
    expect(r.sync.state().binding!.version).toBe(version)
  })

  it('uploads with the bound version and then holds the new content digest', async () => {
    const r = await rig()
    r.local.snapshot = renamed(r.local.snapshot, 'Edited')
    await r.sync.tick()
    expect(r.cloud.version).toBe(2)
    expect(r.sync.state().binding!.digest).toBe(await workspace_digest(await to_cloud_document(r.local.snapshot, SharedLimits.cloudCopyBytes)))
  })

  it('opens the cloud copy keeping the local active project, preferences and AI settings', async () => {
    const { project: second, plan } = projectWithPlan('p2')
    const base = sampleSnapshot()
    const start = validate_snapshot({ ...base, workspace: { ...base.workspace, projects: [...base.workspace.projects, second], plans: { ...base.workspace.plans, p2: plan }, activeId: 'p2' }, preferences: { language: 'de', labels: true } })
    const r = await rig(start)
    await r.cloud.publish(renamed({ ...start, workspace: { ...start.workspace, activeId: 'p1' }, preferences: { language: 'fr' } }, 'Cloud'))
    await r.sync.tick()
    expect(r.restored).toHaveLength(1)
    const opened = r.restored[0]!
    expect(opened.workspace.projects[0]!.name).toBe('Cloud')
    expect(opened.workspace.activeId).toBe('p2')
    expect(opened.preferences).toEqual({ language: 'de', labels: true })
  })

  it('a second tick within the poll pause with no local change asks the cloud nothing', async () => {
    const r = await rig()
    await r.sync.tick()
    const calls = r.cloud.calls.length
    r.local.now += 14_000
    await r.sync.tick()
    expect(r.cloud.calls).toHaveLength(calls)
    r.local.now += 2_000
    await r.sync.tick()
    expect(r.cloud.calls.length).toBeGreaterThan(calls)
  })

  it('a 409 on upload stops with a conflict and keeps the bound version', async () => {
    const r = await rig()
    r.local.snapshot = renamed(r.local.snapshot, 'Local')
    r.cloud.failWith = { on: 'write', error: new CloudError(409, 'conflict') }
    await r.sync.tick()
    expect(r.sync.state()).toMatchObject({ enabled: false, status: 'conflict', binding: { version: 1 } })
  })

  it.each([
    { name: 'a 401', error: new CloudError(401, 'unauthorized'), online: true, status: 'error' },
    { name: 'a 403', error: new CloudError(403, 'forbidden'), online: true, status: 'error' },
    { name: 'a server failure while online', error: new CloudError(503, 'unavailable'), online: true, status: 'error' },
    { name: 'a network failure while offline', error: new CloudError(0, 'network'), online: false, status: 'offline' },
    { name: 'a reply without a version', error: null, online: true, status: 'error' },
  ])('$name stops sync with "$status"', async ({ error, online, status }) => {
    const r = await rig()
    r.local.online = online
    if (error) r.cloud.failWith = { on: 'status', error }
    else r.cloud.status = async () => ({})
    await r.sync.tick()
    expect(r.sync.state()).toMatchObject({ enabled: false, status })
    expect(r.cloud.calls).not.toContain('write')
  })

  it('a workspace over the cloud limit fails with "size" and stops with an error', async () => {
    const r = await rig()
    const text = await to_cloud_document(r.local.snapshot, SharedLimits.cloudCopyBytes)
    const bytes = new TextEncoder().encode(JSON.stringify(text)).length
    const sync = new CloudSync({ ...adapterOf(r), maxBytes: bytes - 1 })
    sync.resume(r.sync.state().binding)
    await sync.tick()
    expect(sync.state().status).toBe('error')
  })

  it('an edit of the content while the cloud copy downloads is a conflict and nothing is restored', async () => {
    const r = await rig()
    await r.cloud.publish(renamed(r.local.snapshot, 'Cloud'))
    r.cloud.beforeReadReturns = () => {
      r.cloud.beforeReadReturns = null
      // Applied after the tick's first reads of the local workspace.
      queueMicrotask(() => void (r.local.snapshot = renamed(r.local.snapshot, 'Typed meanwhile')))
    }
    await r.sync.tick()
    expect(r.sync.state().status).toBe('conflict')
    expect(r.restored).toHaveLength(0)
  })

  it('a change of only the active project while restoring waits instead of overwriting it', async () => {
    const { project: second, plan } = projectWithPlan('p2')
    const base = sampleSnapshot()
    const start = validate_snapshot({ ...base, workspace: { ...base.workspace, projects: [...base.workspace.projects, second], plans: { ...base.workspace.plans, p2: plan } } })
    const r = await rig(start)
    await r.cloud.publish(renamed(start, 'Cloud'))
    let reads = 0
    const snapshot = () => {
      reads += 1
      // The fourth read is the last one before the restore.
      return reads >= 4 ? { ...start, workspace: { ...start.workspace, activeId: 'p2' } } : start
    }
    const sync = new CloudSync({ ...adapterOf(r), snapshot })
    sync.resume(r.sync.state().binding)
    await sync.tick()
    expect(sync.state().status).toBe('waiting')
    expect(r.restored).toHaveLength(0)
  })

  it('a local conversation with turns for a project the cloud no longer has is a conflict', async () => {
    const { project: second, plan } = projectWithPlan('p2')
    const base = sampleSnapshot()
    const turn = { id: 't1', command: 'pack tighter', model: 'm', status: 'completed', reply: { kind: 'answer', reply: 'r', questions: [], actions: [], goal: 'none' }, cost: 0 }
    const start = validate_snapshot({
      ...base,
      workspace: { ...base.workspace, projects: [...base.workspace.projects, second], plans: { ...base.workspace.plans, p2: plan } },
      personalAI: { ...base.personalAI, conversations: { version: 1, conversations: { p2: { turns: [turn], draft: null } } } },
    })
    const r = await rig(start)
    const [first] = start.workspace.projects
    await r.cloud.publish(validate_snapshot({ ...base, workspace: { ...start.workspace, projects: [first!], plans: { p1: start.workspace.plans.p1! }, activeId: 'p1' } }))
    await r.sync.tick()
    expect(r.sync.state().status).toBe('conflict')
    expect(r.restored).toHaveLength(0)
  })

  it('a stop while a tick waits for the cloud leaves the tick without effect', async () => {
    const r = await rig()
    r.local.snapshot = renamed(r.local.snapshot, 'Local')
    let release!: () => void
    r.cloud.status = () => new Promise((resolve) => (release = () => resolve({ version: 1 })))
    const running = r.sync.tick()
    await vi.waitFor(() => expect(release).toBeDefined())
    r.sync.stop()
    release()
    await running
    expect(r.cloud.calls).not.toContain('write')
    expect(r.sync.state()).toMatchObject({ enabled: false, status: 'off' })
  })
})

describe('the 45 s limit of a tick', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }))
  afterEach(() => vi.useRealTimers())

  it('a hung cloud call ends the tick with an error', async () => {
    const r = await rig()
    const hung = (_organization: string, signal: AbortSignal) =>
      new Promise<unknown>((_, reject) => signal.addEventListener('abort', () => reject(new DOMException('The operation was aborted.', 'AbortError'))))
    const states: CloudSyncState[] = []
    const sync = new CloudSync({ ...adapterOf(r), status: hung, changed: (state) => states.push(state) })
    sync.resume(r.sync.state().binding)
    const running = sync.tick()
    // The local encoding yields to timers; move on in small steps until the tick waits for the cloud.
    // The digests finish outside the timers, so each step also lets the event loop turn.
    for (let i = 0; i < 5000 && states.at(-1)?.status !== 'syncing'; i++) {
      await vi.advanceTimersByTimeAsync(1)
      await settle(1)
    }
    expect(states.at(-1)?.status).toBe('syncing')
    await vi.advanceTimersByTimeAsync(45_000)
    await running
    expect(sync.state()).toMatchObject({ enabled: false, status: 'error' })
  })
})

describe('the stored binding', () => {
  const good = { userId: 'u', organization: 'o', workspaceId: 'w', version: 3, digest: 'a'.repeat(64) }
  it.each([
    { name: 'version 0', value: { ...good, version: 0 } },
    { name: 'a fractional version', value: { ...good, version: 1.5 } },
    { name: 'a 63-character digest', value: { ...good, digest: 'a'.repeat(63) } },
    { name: 'an uppercase digest', value: { ...good, digest: 'A'.repeat(64) } },
    { name: 'an empty user', value: { ...good, userId: '' } },
    { name: 'an organization of 201 characters', value: { ...good, organization: 'o'.repeat(201) } },
    { name: 'no record', value: null },
  ])('is ignored with $name', ({ value }) => {
    expect(parse_sync_binding(value)).toBeNull()
  })
  it('is taken when every member holds its rule', () => {
    expect(parse_sync_binding({ ...good, extra: 1 })).toEqual(good)
  })
})

function adapterOf(r: Rig): CloudSyncAdapter {
  return {
    ready: () => r.local.ready,
    snapshot: () => r.local.snapshot,
    maxBytes: SharedLimits.cloudCopyBytes,
    status: () => r.cloud.status(),
    read: () => r.cloud.read(),
    write: (_org, body) => r.cloud.write(body),
    restore: (snapshot) => void r.restored.push(snapshot),
    changed: () => {},
    online: () => r.local.online,
    now: () => r.local.now,
  }
}

