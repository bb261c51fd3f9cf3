import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { createDesktopBridge } from '../bridge/desktopBridge'
import type { CredentialStatus } from '../contract/hostTypes'
import type { ScriptedAnswer, ScriptedHost } from '../../tests/browser/scripted_host'
import { credentialStatus } from '../../tests/browser/host_tables.js'
import { installAiCredentialPort, type AiCredentialPort } from './aiCredentialPort'
import { refreshWhileStale, type StaleCloudSession } from './refreshWhileStale'
import { settle } from '../../tests/support/settle'

beforeAll(async () => {
  await import('../../tests/browser/scripted_host.js')
})

const EVENT = 'desktop:credential-status'
const REQUEST_ID = '6f1c2a3b-4d5e-4f60-8a71-92b3c4d5e6f7'
const none = credentialStatus as CredentialStatus
const remembered: CredentialStatus = { ...none, configured: true, storage: 'vault', label: 'sk-or-v1-…wxyz', updatedAt: '2026-12-15T10:00:00Z' }
const locked: CredentialStatus = { ...none, vault: { ...none.vault, state: 'locked' } }

let installed: AiCredentialPort | null = null
afterEach(() => {
  installed?.dispose()
  installed = null
})

async function portOn(commands: Record<string, ScriptedAnswer | ScriptedAnswer[]>) {
  const host: ScriptedHost = createScriptedHost({ commands: { credential_status: { reply: none }, ...commands } })
  const port = await installAiCredentialPort(createDesktopBridge(host), 'openrouter', () => REQUEST_ID)
  installed = port
  const seen: CredentialStatus[] = []
  port.subscribe((status) => seen.push(status))
  return { host, port, seen }
}

describe('installAiCredentialPort', () => {
  it('reads the status, listens to the credential event and installs the AI transport', async () => {
    const { host, port } = await portOn({})
    expect(port.credential()).toEqual(none)
    expect(host.calls.map((c) => c.command)).toEqual(['credential_status', 'plugin:event|listen'])
    expect(host.calls[0]).toEqual({ command: 'credential_status', args: { input: { provider: 'openrouter' } } })
    expect(host.listenerCount(EVENT)).toBe(1)
    expect(port.transport()).not.toBeNull()
  })

  it.each<{ why: string; commands: Record<string, ScriptedAnswer> }>([
    { why: 'the status read', commands: { credential_status: { refuse: 'Internal' } } },
    { why: 'the event subscription', commands: { 'plugin:event|listen': { refuse: 'denied' } } },
  ])('fails when $why fails', async ({ commands }) => {
    const host: ScriptedHost = createScriptedHost({ commands: { credential_status: { reply: none }, ...commands } })
    await expect(installAiCredentialPort(createDesktopBridge(host), 'openrouter')).rejects.toThrow()
  })

  it('adopts each event of its provider, equal or not, and ignores other providers and damaged payloads', async () => {
    const { host, port, seen } = await portOn({})
    host.emit(EVENT, remembered)
    host.emit(EVENT, remembered)
    host.emit(EVENT, { ...remembered, provider: 'other', storage: 'session' })
    host.emit(EVENT, { provider: 'openrouter', configured: 'yes' })
    expect(seen).toEqual([remembered, remembered])
    expect(port.credential()).toEqual(remembered)
  })

  it.each([
    { op: 'setCredential', call: (p: AiCredentialPort) => p.setCredential('sk-or-v1-abcdefgh', true), command: 'credential_set', input: { provider: 'openrouter', secret: 'sk-or-v1-abcdefgh', remember: true } },
    { op: 'removeCredential', call: (p: AiCredentialPort) => p.removeCredential(), command: 'credential_remove', input: { provider: 'openrouter' } },
    { op: 'checkCredential', call: (p: AiCredentialPort) => p.checkCredential(), command: 'credential_check', input: { provider: 'openrouter', requestId: REQUEST_ID } },
  ])('$op sends $command, adopts a success and hands the reply back unchanged', async ({ call, command, input }) => {
    const reply = { ok: true, value: remembered }
    const { host, port, seen } = await portOn({ [command]: { reply } })
    await expect(call(port)).resolves.toEqual(reply)
    expect(host.calls.at(-1)).toEqual({ command, args: { input } })
    expect(seen).toEqual([remembered])
  })

  it.each([
    { why: 'an error', reply: { ok: false, error: { code: 'vault_locked' } } },
    { why: 'a cancel', reply: { ok: false, cancelled: true } },
  ])('keeps the status after $why and hands the reply back', async ({ reply }) => {
    const { port, seen } = await portOn({ credential_set: { reply } })
    await expect(port.setCredential('sk-or-v1-abcdefgh', false)).resolves.toEqual(reply)
    expect(seen).toEqual([])
    expect(port.credential()).toEqual(none)
  })

  it('passes a rejected call on unchanged', async () => {
    const { port } = await portOn({ credential_remove: { refuse: 'gone' } })
    await expect(port.removeCredential()).rejects.toThrow('gone')
  })

  it('refresh re-reads and returns the current status', async () => {
    const { port, seen } = await portOn({ credential_status: [{ reply: none }, { reply: remembered }] })
    await expect(port.refresh()).resolves.toEqual(remembered)
    expect(seen).toEqual([remembered])
  })

  it('dispose stops listening and removes the AI transport', async () => {
    const { host, port, seen } = await portOn({})
    port.dispose()
    await settle()
    host.emit(EVENT, remembered)
    expect(seen).toEqual([])
    expect(host.listenerCount(EVENT)).toBe(0)
    expect(port.transport()).toBeNull()
  })
})

describe('refreshWhileStale', () => {
  afterEach(() => vi.useRealTimers())

  function watching(first: CredentialStatus, cloudStale = false) {
    let status = first
    const subscribers = new Set<(s: CredentialStatus) => void>()
    const port = {
      credential: () => status,
      subscribe: (cb: (s: CredentialStatus) => void) => (subscribers.add(cb), () => void subscribers.delete(cb)),
      refresh: vi.fn(async () => status),
    }
    const cloudSubscribers = new Set<() => void>()
    const cloud: StaleCloudSession & { refresh: ReturnType<typeof vi.fn> } = {
      session: () => (cloudStale ? { staleVaultRecord: 'pending' } : {}),
      subscribe: (cb: () => void) => (cloudSubscribers.add(cb), () => void cloudSubscribers.delete(cb)),
      refresh: vi.fn(async () => {}),
    }
    const wake = { listeners: 0, fire: () => {} }
    const stop = refreshWhileStale({
      port,
      cloud,
      watchWake(onWake) {
        wake.listeners += 1
        wake.fire = onWake
        return () => {
          wake.listeners -= 1
          wake.fire = () => {}
        }
      },
      now: () => Date.now(),
    })
    const adopt = (next: CredentialStatus) => {
      status = next
      for (const cb of subscribers) cb(next)
    }
    const setCloudStale = (v: boolean) => {
      cloudStale = v
      for (const cb of cloudSubscribers) cb()
    }
    return { port, cloud, wake, stop, adopt, setCloudStale, cloudListeners: () => cloudSubscribers.size }
  }

  it.each([
    { why: 'a pending old record', status: { ...none, staleVaultRecord: 'pending' as const }, cloud: false, active: true },
    { why: 'a locked store', status: locked, cloud: false, active: true },
    { why: 'a store that refuses the app', status: { ...none, vault: { ...none.vault, state: 'denied' as const } }, cloud: false, active: true },
    { why: 'a stale cloud sign-in', status: none, cloud: true, active: true },
    { why: 'nothing stale', status: none, cloud: false, active: false },
    { why: 'a store that is merely unavailable', status: { ...none, vault: { ...none.vault, state: 'unavailable' as const } }, cloud: false, active: false },
  ])('with $why it is active: $active', ({ status, cloud, active }) => {
    const w = watching(status, cloud)
    expect(w.wake.listeners).toBe(active ? 1 : 0)
    expect(w.port.refresh).toHaveBeenCalledTimes(active ? 1 : 0)
    expect(w.cloud.refresh).toHaveBeenCalledTimes(active ? 1 : 0)
    w.stop()
  })

  it('refreshes once for two wakes within 2 seconds, and again after them', () => {
    vi.useFakeTimers()
    const w = watching(locked)
    expect(w.port.refresh).toHaveBeenCalledTimes(1)
    vi.advanceTimersByTime(2500)
    w.wake.fire()
    vi.advanceTimersByTime(1000)
    w.wake.fire()
    expect(w.port.refresh).toHaveBeenCalledTimes(2)
    expect(w.cloud.refresh).toHaveBeenCalledTimes(2)
    vi.advanceTimersByTime(1000)
    w.wake.fire()
    expect(w.port.refresh).toHaveBeenCalledTimes(3)
    w.stop()
  })

  it('ignores failed refreshes', async () => {
    vi.useFakeTimers()
    const w = watching(locked)
    w.port.refresh.mockRejectedValue(new Error('Internal'))
    w.cloud.refresh.mockRejectedValue(new Error('Internal'))
    vi.advanceTimersByTime(3000)
    w.wake.fire()
    await vi.runAllTimersAsync()
    expect(w.wake.listeners).toBe(1)
    w.stop()
  })

  it('starts when the sign-in record turns stale after the start, and stops when it clears', () => {
    vi.useFakeTimers()
    const w = watching(none)
    expect(w.wake.listeners).toBe(0)
    w.setCloudStale(true)
    expect(w.wake.listeners).toBe(1)
    expect(w.port.refresh).toHaveBeenCalledTimes(1)
    expect(w.cloud.refresh).toHaveBeenCalledTimes(1)
    w.setCloudStale(false)
    expect(w.wake.listeners).toBe(0)
    w.stop()
    expect(w.cloudListeners()).toBe(0)
  })

  it('removes its listeners when the condition clears, and starts again when it returns', () => {
    vi.useFakeTimers()
    const w = watching(locked)
    w.adopt(remembered)
    expect(w.wake.listeners).toBe(0)
    vi.advanceTimersByTime(3000)
    w.adopt({ ...remembered, staleVaultRecord: 'unprotected' })
    expect(w.wake.listeners).toBe(1)
    expect(w.port.refresh).toHaveBeenCalledTimes(2)
    w.stop()
    expect(w.wake.listeners).toBe(0)
  })
})
