// The store's AI key: the question about a key in a file (one open at a time, nobody asked without a
// port), and a key action's failure kept as the text the form shows.
import { describe, expect, it } from 'vitest'
import { GENERAL_ERROR } from '../../host/services/errorMessage'
import { credentialStatus } from '../../tests/browser/host_tables.js'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { testStore } from '../../tests/support/testStore'
import type { AiKeyPort } from './aiPorts'

function port(over: Partial<AiKeyPort> = {}): AiKeyPort {
  return {
    credential: () => credentialStatus,
    subscribe: () => () => {},
    setCredential: async () => ({ ok: true, value: credentialStatus }),
    removeCredential: async () => ({ ok: true, value: credentialStatus }),
    ...over,
  }
}

const storeWith = (key: AiKeyPort | null) => testStore(new FakeRecoveryStore(), { ai: { transport: () => null, key } })

describe('the question about a key in a file', () => {
  it('answers null at once when the page has no credential port', async () => {
    const store = storeWith(null)
    await expect(store.aiKey.ask_key_choice()).resolves.toBeNull()
    expect(store.getState().aiKey.question).toBeNull()
  })

  it('answers an open question with null when a new one is asked, and the new one with the choice', async () => {
    const store = storeWith(port())
    const first = store.aiKey.ask_key_choice()
    const firstId = store.getState().aiKey.question!.id
    const second = store.aiKey.ask_key_choice()
    await expect(first).resolves.toBeNull()
    expect(store.getState().aiKey.question).toEqual({ id: firstId + 1, vault: 'available' })
    store.aiKey.answer_key_question('session')
    await expect(second).resolves.toBe('session')
    expect(store.getState().aiKey.question).toBeNull()
  })
})

describe('a key action', () => {
  it.each([
    { name: 'an error reply shows its code’s text', reply: async () => ({ ok: false as const, error: { code: 'vault_locked' as const } }), shows: 'Хранилище системы заблокировано. Разблокируйте его и попробуйте снова.' },
    { name: 'a failed call shows the general text', reply: async () => Promise.reject(new Error('gone')), shows: GENERAL_ERROR },
  ])('$name and ends the busy state', async ({ reply, shows }) => {
    const store = storeWith(port({ setCredential: reply }))
    expect(await store.aiKey.save_key('sk-or-v1-abcdefgh', false)).toBe(false)
    expect(store.getState().aiKey).toMatchObject({ busy: false, error: shows })
  })
})
