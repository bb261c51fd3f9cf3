import { beforeAll, describe, expect, it } from 'vitest'
import { createDesktopBridge, createNativePorts } from './desktopBridge'
import type { ScriptedHost } from '../../tests/browser/scripted_host'
import { bridgeVersion } from '../../tests/browser/host_tables.js'
import { encode_workspace_file } from '../../engine/workspace/envelope'
import { append_history } from '../../engine/workspace/history'
import { projectWithPlan, snapshotOf, workspaceOf } from '../../tests/workspace/fixtures'

beforeAll(async () => {
  await import('../../tests/browser/scripted_host.js')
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
    const host = hostWithCommands({ commands: { host_respond_close: { refuse: 'unknown request' } } })
    await expect(createDesktopBridge(host).invoke('host_respond_close', { requestId: 'x', decision: 'save' })).rejects.toThrow('unknown request')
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

describe('framed commands', () => {
  const descriptor = { ref: 'h1', displayName: 'plan.stowra', size: 3, digest: 'd', modifiedAt: null, kind: 'stowra' as const }
  const read = { ref: 'h1', maxBytes: 100 }
  const bytesOf = (text: string) => Array.from(new TextEncoder().encode(text))

  it('sends file_read as JSON and hands back the text of a UTF-8 file', async () => {
    const host = createScriptedHost({
      commands: { file_read: { frame: { header: { ok: true, value: { descriptor, encoding: 'utf-8' } }, payload: 'Груз ✓' } } },
    })
    const guarded = { ...read, expectedDigest: 'd' }
    await expect(createDesktopBridge(host).invoke('file_read', guarded)).resolves.toEqual({
      ok: true,
      value: { descriptor, encoding: 'utf-8', text: 'Груз ✓' },
    })
    expect(host.calls).toEqual([{ command: 'file_read', args: { input: guarded } }])
  })

  it('rejects a UTF-8 file whose bytes are not UTF-8, and returns a private copy of other files', async () => {
    const broken = [0x7b, 0xff, 0x7d]
    const host = createScriptedHost({
      commands: {
        file_read: [
          { frame: { header: { ok: true, value: { descriptor, encoding: 'utf-8' } }, payload: broken } },
          { frame: { header: { ok: true, value: { descriptor, encoding: 'bytes' } }, payload: broken } },
        ],
      },
    })
    const bridge = createDesktopBridge(host)
    await expect(bridge.invoke('file_read', read)).rejects.toThrow()
    const outcome = await bridge.invoke('file_read', read)
    if (!outcome.ok || outcome.value.encoding !== 'bytes') throw new Error('expected the bytes of the file')
    expect(Array.from(outcome.value.bytes)).toEqual(broken)
    expect(outcome.value.bytes.byteOffset).toBe(0)
    expect(outcome.value.bytes.buffer.byteLength).toBe(3)
  })

  it('hands back a failed file_read header as it is', async () => {
    const failure = { ok: false, error: { code: 'file_changed' } }
    const host = createScriptedHost({ commands: { file_read: { frame: { header: failure } } } })
    await expect(createDesktopBridge(host).invoke('file_read', read)).resolves.toEqual(failure)
  })

  it('rejects a reply that is not a frame', async () => {
    const host = createScriptedHost({ commands: { file_read: { reply: { ok: true, value: null } } } })
    await expect(createDesktopBridge(host).invoke('file_read', read)).rejects.toThrow('Malformed desktop response.')
  })

  it('sends file_save and file_export as frames carrying only kind and media type in the header', async () => {
    const host = createScriptedHost({
      commands: { file_save: { reply: { ok: false, cancelled: true } }, file_export: { reply: { ok: false, cancelled: true } } },
    })
    const bridge = createDesktopBridge(host)
    await bridge.invoke('file_save', { target: { kind: 'existing', ref: 'h1' }, content: { kind: 'text', mediaType: 'application/json', text: 'é' } })
    await bridge.invoke('file_export', {
      suggestedName: 'plan.pdf',
      content: { kind: 'bytes', mediaType: 'application/pdf', bytes: new Uint8Array([37, 80, 68, 70]) },
    })
    expect(host.calls).toEqual([
      { command: 'file_save', frame: { header: { target: { kind: 'existing', ref: 'h1' }, content: { kind: 'text', mediaType: 'application/json' } }, payload: [0xc3, 0xa9] } },
      { command: 'file_export', frame: { header: { suggestedName: 'plan.pdf', content: { kind: 'bytes', mediaType: 'application/pdf' } }, payload: [37, 80, 68, 70] } },
    ])
  })

  it('saves a workspace envelope just encoded as exactly its UTF-8, written ahead by the encoder', async () => {
    const { project, plan } = projectWithPlan('p1', { name: 'Ящик 箱 \ud83d\ude00 \udc00' })
    const history = append_history(undefined, { project, plan }, { project: { ...project, reference: 'Ссылка' }, plan }, 'Причина \ud800')
    const envelope = await encode_workspace_file(snapshotOf({ ...workspaceOf([{ ...project, reference: 'Ссылка' }], { p1: plan }), histories: { p1: history } }))
    const host = createScriptedHost({ commands: { file_save: { reply: { ok: false, cancelled: true } } } })
    const bridge = createDesktopBridge(host)
    // Twice: the second save of the same text no longer has the bytes written ahead and encodes them itself.
    for (let i = 0; i < 2; i++) await bridge.invoke('file_save', { target: { kind: 'existing', ref: 'h1' }, content: { kind: 'text', mediaType: 'application/json', text: envelope } })
    const payloads = host.calls.map((call) => call.frame?.payload ?? null)
    expect(payloads).toEqual([bytesOf(envelope), bytesOf(envelope)])
  })

  it('commits a recovery copy with the envelope as the payload, not in the header', async () => {
    const host = createScriptedHost({ commands: { recovery_commit: { reply: { ok: true, value: { revision: 4 } } } } })
    const ports = await createNativePorts(createDesktopBridge(host), bridgeVersion)
    const record = { fileName: 'plan.stowra', savedDigest: null, savedAt: '2026-01-02T03:04:05Z', envelope: '{"format":1}' }
    await expect(ports.commitRecovery(record, 3)).resolves.toEqual({ ok: true, value: { revision: 4 } })
    expect(host.calls.at(-1)).toEqual({
      command: 'recovery_commit',
      frame: { header: { record: { fileName: 'plan.stowra', savedDigest: null, savedAt: '2026-01-02T03:04:05Z' }, expectedRevision: 3 }, payload: bytesOf('{"format":1}') },
    })
  })

  it.each([
    {
      why: 'a ready copy gets its envelope from the payload',
      header: { status: 'ready', record: { revision: 2, fileName: 'a.stowra', savedDigest: null, savedAt: 't' }, previous: null, original: false },
      payload: '{"format":1}',
      want: {
        result: { status: 'ready', record: { revision: 2, fileName: 'a.stowra', savedDigest: null, savedAt: 't', envelope: '{"format":1}' }, previous: null },
        original: null,
      },
    },
    {
      why: 'a damaged copy offered for export',
      header: { status: 'corrupt', record: null, previous: null, original: true, originalBytes: 512 },
      payload: '',
      want: { result: { status: 'corrupt', record: null, previous: null }, original: { bytes: 512 } },
    },
    {
      why: 'an offered original without its size',
      header: { status: 'corrupt', record: null, previous: null, original: true },
      payload: '',
      want: { result: { status: 'corrupt', record: null, previous: null }, original: null },
    },
    {
      why: 'a locked store keeps its error',
      header: { status: 'locked', record: null, previous: null, error: { code: 'recovery_locked' }, original: false },
      payload: '',
      want: { result: { status: 'locked', record: null, previous: null, error: { code: 'recovery_locked' } }, original: null },
    },
  ])('reads the recovery copy: $why', async ({ header, payload, want }) => {
    const host = createScriptedHost({ commands: { recovery_read: { frame: { header, payload } } } })
    const bridge = createDesktopBridge(host)
    const ports = await createNativePorts(bridge, bridgeVersion)
    await expect(ports.readRecovery()).resolves.toEqual(want)
    await expect(bridge.invoke('recovery_read')).resolves.toEqual(want.result)
    expect(host.calls.filter((c) => c.command === 'recovery_read')).toEqual([
      { command: 'recovery_read', args: {} },
      { command: 'recovery_read', args: {} },
    ])
  })
})
