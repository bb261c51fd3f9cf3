import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { new_project } from '../../engine/core'
import { row } from '../../tests/planner/fixtures'
import { projectWithPlan } from '../../tests/workspace/fixtures'
import { startedStore } from '../../tests/support/testStore'
import { LAYOUT_REJECTED } from '../store/pipeline'
import { SHARED_LINKS_KEY } from './sharedVersions'

function storeOver(storage: Map<string, string>) {
  return startedStore({ ...new_project(Date.now()), cargo: [row('x', { name: 'Local', quantity: 1 })] }, {
    storage: { getItem: (k) => storage.get(k) ?? null, setItem: (k, v) => void storage.set(k, v) },
  })
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'performance'] })
  vi.setSystemTime(new Date('2026-03-01T10:00:00.000Z'))
})
afterEach(() => vi.useRealTimers())

describe('opening a shared version', () => {
  it('adds the version as the active project the first time and updates that project the next time', async () => {
    const storage = new Map<string, string>()
    const store = await storeOver(storage)
    const shared = projectWithPlan('remote-id', { name: 'Shared' })
    expect(await store.sharedVersions.open_shared_version('link-1', 3, shared)).toBe(true)
    const first = store.active_project()
    expect(first).toMatchObject({ name: 'Shared' })
    expect(first.id).not.toBe('remote-id')
    expect(store.workspace().projects).toHaveLength(2)
    expect(store.workspace().histories?.[first.id]?.entries.at(-1)?.reason).toBe('Открыта общая версия 3')
    expect(store.getState().undo.past).toHaveLength(0)
    expect(JSON.parse(storage.get(SHARED_LINKS_KEY)!)).toEqual({ 'link-1': first.id })

    expect(await store.sharedVersions.open_shared_version('link-1', 4, projectWithPlan('remote-id', { name: 'Shared v4' }))).toBe(true)
    expect(store.workspace().projects).toHaveLength(2)
    expect(store.active_project()).toMatchObject({ id: first.id, name: 'Shared v4' })
  })

  it('refuses a plan that does not fit its project and changes nothing', async () => {
    const store = await storeOver(new Map())
    const { project, plan } = projectWithPlan('remote-id')
    const broken = { ...plan, placements: plan.placements.map((p) => ({ ...p, x: p.x + 100_000 })) }
    const before = store.workspace()
    expect(await store.sharedVersions.open_shared_version('link-1', 1, { project, plan: broken })).toBe(false)
    expect(store.workspace()).toBe(before)
    expect(store.getState().notice?.text).toBe(LAYOUT_REJECTED)
  })
})
