import { describe, expect, it, vi } from 'vitest'
import type { DesktopBridge } from '../../host/contract/commandMap'
import type { CloudSessionState } from '../../host/contract/hostTypes'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { testStore } from '../../tests/support/testStore'
import { SYNC_BINDING_KEY, type BindingStorage } from '../cloudSync/syncBinding'
import { install_desktop_cloud } from './installDesktopCloud'

const hostRecord: CloudSessionState = { epoch: 1, state: 'signedOut', userId: null, expectedUserId: null, remembered: false, storage: 'none', jarExpiresAt: null, busy: false }

/** The host's cloud as the shell answers it: a stored sign-in of u1 comes back with the first request. */
const hostBridge = {
  invoke: async (command: string, input?: { path?: string }) => {
    if (command === 'cloud_session') return hostRecord
    if (command !== 'cloud_request') throw new Error(command)
    const body = input?.path === '/config' ? { enabled: true } : { user: { id: 'u1', email: 'a@b.example' }, organizations: [{ id: 'o1', name: 'Team', role: 'editor' }] }
    return { ok: true, value: { status: 200, body, epoch: 2, session: { ...hostRecord, epoch: 2, state: 'signedIn', userId: 'u1', remembered: true } } }
  },
  listen: async () => async () => {},
} as unknown as DesktopBridge

function storageWith(entries: Record<string, string>): BindingStorage {
  const items = new Map(Object.entries(entries))
  return { getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value), removeItem: (key) => void items.delete(key) }
}

describe('what automatic sync works for', () => {
  it('follows the signed-in account and the organization of the binding stored at start, with no panel shown', async () => {
    const binding = { userId: 'u1', organization: 'o1', workspaceId: 'w1', version: 3, digest: 'a'.repeat(64) }
    const port = await install_desktop_cloud(hostBridge)
    try {
      const store = testStore(new FakeRecoveryStore(), { cloud: { port, page: null, storage: storageWith({ [SYNC_BINDING_KEY]: JSON.stringify(binding) }), online: () => true } })
      const context = () => store.cloud.sync.context()
      expect(context()).toEqual({ userId: '', organization: '' })
      port.start()
      await vi.waitFor(() => expect(store.getState().cloud.account.status).toBe('signedIn'))
      expect(context()).toEqual({ userId: 'u1', organization: 'o1' })
      port.account.accept_cloud_session({ user: null, organizations: [] })
      expect(store.getState().cloud.account.status).toBe('signedOut')
      expect(context()).toEqual({ userId: '', organization: '' })
    } finally {
      port.dispose()
    }
  })
})
