import { describe, expect, it } from 'vitest'
import type { DesktopBridge } from '../../host/bridge/desktopBridge'
import { desktopEvents } from '../../host/contract/desktopEvents'
import { createUpdatesController, type UpdateState } from '../../host/services/updates'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { testStore } from '../../tests/support/testStore'

/** A bridge that answers the update commands from `replies` and pushes statuses as the host's event. */
function updateHost(replies: Record<string, () => Promise<unknown>> = {}) {
  let push: ((payload: unknown) => void) | null = null
  const bridge = {
    listen: async (event: string, handler: (payload: unknown) => void) => {
      if (event === desktopEvents.updateStatus) push = handler
      return async () => {}
    },
    invoke: async (command: string) => (replies[command] ?? (async () => ({ state: 'idle', version: null, error: null })))(),
  } as unknown as DesktopBridge
  const controller = createUpdatesController(bridge, { updater: 'on' } as never)
  const emit = (state: UpdateState, code?: string) => push!({ state, version: null, error: code ? { code } : null })
  return { controller, emit }
}

async function storeWithUpdates(replies?: Record<string, () => Promise<unknown>>) {
  const host = updateHost(replies)
  const store = testStore(new FakeRecoveryStore(), { updates: host.controller })
  // The controller reads the host's status once it is listening.
  await new Promise((resolve) => setTimeout(resolve, 0))
  return { store, emit: host.emit }
}

describe('the updates slice', () => {
  it('without an update controller shows no update section and does nothing', async () => {
    const store = testStore(new FakeRecoveryStore())
    await store.updates.act('check')
    expect(store.getState().updates).toEqual({ status: null, checked: false, installError: null, installing: false, applying: false })
  })

  it.each([
    { name: 'a check that finds nothing says so', states: ['checking', 'idle'], checked: true },
    { name: 'an idle status without a check says nothing', states: ['idle'], checked: false },
    { name: 'the next check clears it', states: ['checking', 'idle', 'checking'], checked: false },
    { name: 'an offer found later leaves it', states: ['checking', 'idle', 'available'], checked: true },
    { name: 'a check that fails says nothing of the version', states: ['checking', 'error'], checked: false },
    { name: 'a download clears it', states: ['checking', 'idle', 'downloading'], checked: false },
  ] as const)('$name', async ({ states, checked }) => {
    const { store, emit } = await storeWithUpdates()
    for (const state of states) emit(state)
    expect(store.getState().updates.status?.state).toBe(states.at(-1))
    expect(store.getState().updates.checked).toBe(checked)
  })

  it.each([
    { name: 'a refused install keeps its code', reply: async () => ({ ok: false, error: { code: 'session_busy' } }), error: 'session_busy' },
    { name: 'an install error without a text code is internal', reply: async () => ({ ok: false, error: { code: 7 } }), error: 'internal' },
    { name: 'a cancelled install is aborted', reply: async () => ({ ok: false, cancelled: true }), error: 'aborted' },
    { name: 'an asked restart leaves no error', reply: async () => ({ ok: true, value: null }), error: null },
  ])('$name', async ({ reply, error }) => {
    let answer: () => void = () => {}
    const { store, emit } = await storeWithUpdates({ update_install: () => new Promise((resolve) => (answer = () => resolve(reply()))) })
    emit('ready')
    const install = store.updates.act('install')
    expect(store.getState().updates.installing).toBe(true)
    answer()
    await install
    expect(store.getState().updates).toMatchObject({ installing: false, installError: error })
  })

  it('the next status or action clears an install error', async () => {
    const { store, emit } = await storeWithUpdates({ update_install: async () => ({ ok: false, error: { code: 'not_found' } }) })
    emit('ready')
    await store.updates.act('install')
    expect(store.getState().updates.installError).toBe('not_found')
    emit('ready')
    expect(store.getState().updates.installError).toBeNull()
    await store.updates.act('install')
    const check = store.updates.act('check')
    expect(store.getState().updates.installError).toBeNull()
    await check
  })

  it('an update error lets the planner take edits again; other statuses leave the restart under way', async () => {
    const { store, emit } = await storeWithUpdates()
    store.updates.set_applying(true)
    emit('ready')
    expect(store.getState().updates.applying).toBe(true)
    emit('error', 'write_failed')
    expect(store.getState().updates.applying).toBe(false)
  })
})
