import { describe, expect, it } from 'vitest'
import { project, row } from '../../tests/planner/fixtures'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { startedStore, testStore } from '../../tests/support/testStore'
import type { PlannerStore } from '../store/store'

async function heldStore(): Promise<PlannerStore> {
  const fake = new FakeRecoveryStore()
  fake.readStatus = 'locked'
  const store = testStore(fake)
  await store.start()
  return store
}

describe('the personal AI settings', () => {
  it.each([
    { why: 'an editable workspace', make: () => startedStore(project([row('a')])), stored: true },
    { why: 'an update being applied', make: async () => ((s) => (s.updates.set_applying(true), s))(await startedStore(project([row('a')]))), stored: false },
    { why: 'a recovery store held by another process', make: heldStore, stored: false },
  ])('are stored only while the workspace can be edited: $why', async ({ make, stored }) => {
    const store = await make()
    const before = store.getState().ai.settings
    expect(store.ai.set_settings({ ...before, maxOutputTokens: 4000 })).toBe(stored)
    expect(store.getState().ai.settings.maxOutputTokens).toBe(stored ? 4000 : before.maxOutputTokens)
  })
})
