import { beforeAll, describe, expect, it } from 'vitest'
import { createDesktopBridge, createNativePorts } from './desktop_bridge'
import type { ScriptedHost } from '../tests/browser/scripted_host'
import { bridgeVersion } from '../tests/browser/host_tables.js'

beforeAll(async () => {
  await import('../tests/browser/scripted_host.js')
})

function hostWithCommands(commands: Parameters<typeof createScriptedHost>[0] = {}): ScriptedHost {
  return createScriptedHost(commands)
}

describe('DesktopBridge.invoke', () => {
  it('sends the record under input, and an empty object when there is none', async () => {
    const host = hostWithCommands({ commands: { host_open_external: { reply: { ok: true, value: null } }, update_status: { reply: { state: 'disabled', version: null, error: null } } } })
    const bridge = createDesktopBridge(host)
    await expect(bridge.invoke('host_open_external', { url: 'https://stowra.app/' })).resolves.toEqual({ ok: true, value: null })
    await expect(bridge.invoke('update_status')).resolves.toEqual({ state: 'disabled', version: null, error: null })
    expect(host.calls).toEqual([
      { command: 'host_open_external', args: { input: { url: 'https://stowra.app/' } } },
      { command: 'update_status', args: {} },
    ])
  })

  it('passes a bridge-level refusal through unchanged', async () => {
    const host = hostWithCommands({ commands: { host_respond_close: { refuse: 'missing field `decision`' } } })
    await expect(createDesktopBridge(host).invoke('host_respond_close', { requestId: 'x' })).rejects.toThrow('missing field `decision`')
  })

  it('refuses to start without a host runtime', () => {
    expect(() => createDesktopBridge(null)).toThrow()
  })
})

describe('DesktopBridge.listen', () => {
  it('registers a listener for any target, hands the handler the payload, and unsubscribes once', async () => {
    const host = hostWithCommands()
    const seen: unknown[] = []
    const unsubscribe = await createDesktopBridge(host).listen('desktop:menu', (payload) => seen.push(payload))
    expect(host.calls[0]).toMatchObject({ command: 'plugin:event|listen', args: { event: 'desktop:menu', target: { kind: 'Any' } } })
    expect(host.emit('desktop:menu', { action: 'save' })).toBe(1)
    expect(seen).toEqual([{ action: 'save' }])

    await unsubscribe()
    await unsubscribe()
    expect(host.emit('desktop:menu', { action: 'open' })).toBe(0)
    expect(seen).toHaveLength(1)
    const unlistens = host.calls.filter((c) => c.command === 'plugin:event|unlisten')
    expect(unlistens).toEqual([{ command: 'plugin:event|unlisten', args: { event: 'desktop:menu', eventId: expect.any(Number) } }])
  })
})

describe('native ports: the file-opened buffer', () => {
  async function portsOn(host: ScriptedHost) {
    return createNativePorts(createDesktopBridge(host), bridgeVersion)
  }

  it('listens before it returns, so files released at attach time are not lost', async () => {
    const host = hostWithCommands()
    await portsOn(host)
    expect(host.listenerCount('desktop:file-opened')).toBe(1)
  })

  it('holds the first eight files announced before anyone subscribes and drops the ninth', async () => {
    const host = hostWithCommands()
    const ports = await portsOn(host)
    for (let i = 1; i <= 9; i++) host.emit('desktop:file-opened', { descriptor: { ref: `r${i}` }, source: 'association' })

    const late: unknown[] = []
    ports.subscribeFileOpened((payload) => late.push(payload))
    expect(late.map((p) => (p as { descriptor: { ref: string } }).descriptor.ref)).toEqual(['r1', 'r2', 'r3', 'r4', 'r5', 'r6', 'r7', 'r8'])

    const second: unknown[] = []
    ports.subscribeFileOpened((payload) => second.push(payload))
    expect(second).toEqual([])
  })

  it('delivers a file announced after a subscriber exists at once, to every subscriber, without buffering', async () => {
    const host = hostWithCommands()
    const ports = await portsOn(host)
    const a: unknown[] = []
    const b: unknown[] = []
    const stopA = ports.subscribeFileOpened((p) => a.push(p))
    ports.subscribeFileOpened((p) => b.push(p))
    host.emit('desktop:file-opened', { descriptor: { ref: 'now' }, source: 'second-instance' })
    expect(a).toHaveLength(1)
    expect(b).toHaveLength(1)

    stopA()
    host.emit('desktop:file-opened', { descriptor: { ref: 'later' }, source: 'association' })
    expect(a).toHaveLength(1)
    expect(b).toHaveLength(2)
  })

  it('buffers again once the last subscriber is gone', async () => {
    const host = hostWithCommands()
    const ports = await portsOn(host)
    ports.subscribeFileOpened(() => {})()
    host.emit('desktop:file-opened', { descriptor: { ref: 'waiting' }, source: 'association' })
    const late: unknown[] = []
    ports.subscribeFileOpened((p) => late.push(p))
    expect(late).toHaveLength(1)
  })

  it('exports the recovery original with the suggested name', async () => {
    const host = hostWithCommands({ commands: { recovery_export_original: { reply: { ok: false, cancelled: true } } } })
    const ports = await portsOn(host)
    await expect(ports.exportRecoveryOriginal('Stowra-recovery-original.qvxr')).resolves.toEqual({ ok: false, cancelled: true })
    expect(host.calls.at(-1)).toEqual({ command: 'recovery_export_original', args: { input: { suggestedName: 'Stowra-recovery-original.qvxr' } } })
  })
})
