import { beforeAll, describe, expect, expectTypeOf, it } from 'vitest'
import type { CommandName, CommandReply, HostCommandName } from './commandMap'
import { commandMap } from './commandMap'
import { createDesktopBridge, DesktopCommandError, type DesktopBridge } from '../bridge/desktopBridge'
import { ERROR_CODES, type CommandOutcome, type ErrorCode } from './hostTypes'
import type { ScriptedAnswer } from '../../tests/browser/scripted_host'
import { bridgeVersion, cloudSession, credentialStatus, platformCapabilities } from '../../tests/browser/host_tables.js'

beforeAll(async () => {
  await import('../../tests/browser/scripted_host.js')
})

const descriptor = { ref: 'h1', displayName: 'plan.stowra', size: 3, digest: 'd', modifiedAt: null, kind: 'stowra' }
const text = (body: string) => ({ kind: 'text' as const, mediaType: 'application/json', text: body })

function bridgeAnswering(command: string, answer: ScriptedAnswer): DesktopBridge {
  return createDesktopBridge(createScriptedHost({ commands: { [command]: answer } }))
}

// Calls whose host answer does not have the shape of the command's reply. The
// page must refuse each as an internal failure, never hand it on as if it fit.
const refusedReplies: { why: string; call: (bridge: DesktopBridge) => Promise<unknown>; command: HostCommandName; answer: ScriptedAnswer }[] = [
  { why: 'a version without its contract', command: 'bridge_version', answer: { reply: { ...bridgeVersion, contract: undefined } }, call: (b) => b.invoke('bridge_version') },
  { why: 'an app version that is not a text', command: 'bridge_version', answer: { reply: { ...bridgeVersion, app: { broken: true } } }, call: (b) => b.invoke('bridge_version') },
  { why: 'capabilities with an unknown vault kind', command: 'platform_capabilities', answer: { reply: { ...platformCapabilities, vault: 'floppy' } }, call: (b) => b.invoke('platform_capabilities') },
  { why: 'a bare record where an outcome is due', command: 'host_open_external', answer: { reply: { url: 'x' } }, call: (b) => b.invoke('host_open_external', { url: 'https://stowra.app/' }) },
  { why: 'an error code outside the 43', command: 'host_respond_close', answer: { reply: { ok: false, error: { code: 'teapot' } } }, call: (b) => b.invoke('host_respond_close', { requestId: 'r', decision: 'save' }) },
  { why: 'a unit success that carries a value', command: 'update_install', answer: { reply: { ok: true, value: 1 } }, call: (b) => b.invoke('update_install') },
  { why: 'a success without its value', command: 'file_open', answer: { reply: { ok: true } }, call: (b) => b.invoke('file_open', { purpose: 'workspace', accept: [], maxBytes: 1 }) },
  { why: 'a descriptor with a negative size', command: 'file_open', answer: { reply: { ok: true, value: { ...descriptor, size: -1 } } }, call: (b) => b.invoke('file_open', { purpose: 'workspace', accept: [], maxBytes: 1 }) },
  { why: 'a saved file without its delivery', command: 'file_save', answer: { reply: { ok: true, value: { descriptor, replaced: true } } }, call: (b) => b.invoke('file_save', { target: { kind: 'existing', ref: 'h1' }, content: text('{}') }) },
  { why: 'a retry hint that is not a whole number', command: 'file_export', answer: { reply: { ok: false, error: { code: 'network', retryAfterSeconds: 1.5 } } }, call: (b) => b.invoke('file_export', { suggestedName: 'a.json', content: text('{}') }) },
  { why: 'a read frame whose header has an unknown encoding', command: 'file_read', answer: { frame: { header: { ok: true, value: { descriptor, encoding: 'latin-1' } }, payload: 'x' } }, call: (b) => b.invoke('file_read', { ref: 'h1', maxBytes: 10 }) },
  { why: 'a recovery frame with an unknown status', command: 'recovery_read', answer: { frame: { header: { status: 'fine', record: null, previous: null, original: false } } }, call: (b) => b.invoke('recovery_read') },
  { why: 'a commit answer whose revision is a text', command: 'recovery_commit', answer: { reply: { ok: true, value: { revision: '4' } } }, call: (b) => b.invoke('recovery_commit', { record: { fileName: 'a', savedDigest: null, savedAt: 't', envelope: '{}' }, expectedRevision: null }) },
  { why: 'a key status without its vault', command: 'credential_status', answer: { reply: { ...credentialStatus, vault: undefined } }, call: (b) => b.invoke('credential_status', { provider: 'openrouter' }) },
  { why: 'a key stored somewhere unknown', command: 'credential_set', answer: { reply: { ok: true, value: { ...credentialStatus, storage: 'disk' } } }, call: (b) => b.invoke('credential_set', { provider: 'openrouter', secret: 's', remember: false }) },
  { why: 'a cloud session without its epoch', command: 'cloud_session', answer: { reply: { ...cloudSession, epoch: undefined } }, call: (b) => b.invoke('cloud_session') },
  { why: 'a cloud reply without the session after it', command: 'cloud_request', answer: { reply: { ok: true, value: { status: 200, body: {}, epoch: 1 } } }, call: (b) => b.invoke('cloud_request', { requestId: 'r', epoch: 1, method: 'GET', path: '/me', protocol: '1' }) },
  { why: 'an AI reply whose cost is a text', command: 'ai_chat', answer: { reply: { ok: true, value: { status: 200, body: {}, cost: 'free' } } }, call: (b) => b.invoke('ai_chat', { provider: 'openrouter', requestId: 'r', kind: 'chat', body: {} }) },
  { why: 'a staged secret without its credential', command: 'secret_stage', answer: { reply: { ok: true, value: { stageId: null, snapshot: {}, includesSecrets: false, keyLabel: null, expiresAt: null } } }, call: (b) => b.invoke('secret_stage', { envelope: '{}', password: 'p', rememberKey: 'discard' }) },
  { why: 'no reply at all', command: 'vault_status', answer: {}, call: (b) => b.invoke('vault_status') },
]

describe('replies that do not match their record', () => {
  it.each(refusedReplies)('refuses $why as an internal failure', async ({ command, answer, call }) => {
    const failure = await call(bridgeAnswering(command, answer)).then(
      () => null,
      (error: unknown) => error,
    )
    expect(failure).toBeInstanceOf(DesktopCommandError)
    expect(failure).toMatchObject({ code: 'internal', command, error: { code: 'internal' } })
  })

  it('names the places that did not match, never the values', async () => {
    const bridge = bridgeAnswering('credential_status', { reply: { ...credentialStatus, label: 42, provider: 'sk-or-v1-secret-text' } })
    const failure = await bridge.invoke('credential_status', { provider: 'openrouter' }).catch((error: Error) => error)
    expect(String((failure as Error).message)).toContain('label')
    expect(String((failure as Error).message)).not.toContain('42')
  })

  it('accepts a reply with a member this page does not know, and drops it', async () => {
    const bridge = bridgeAnswering('vault_status', { reply: { backend: 'memory', state: 'available', persistent: false, detail: null, since: 'later' } })
    await expect(bridge.invoke('vault_status')).resolves.toEqual({ backend: 'memory', state: 'available', persistent: false, detail: null })
  })
})

describe('request records', () => {
  it('does not send a record that does not match, and says so as an invalid request', async () => {
    const host = createScriptedHost({ commands: {} })
    const bridge = createDesktopBridge(host)
    const loose = { provider: 'openrouter', secret: 's', remember: false, extra: 1 } as unknown as { provider: string; secret: string; remember: boolean }
    await expect(bridge.invoke('credential_set', loose)).rejects.toMatchObject({ name: 'DesktopCommandError', code: 'invalid_request' })
    expect(host.calls).toEqual([])
  })

  it('sends a framed command as a frame and a JSON command under input', async () => {
    const host = createScriptedHost({ commands: { recovery_clear: { reply: { ok: true, value: null } } } })
    await createDesktopBridge(host).invoke('recovery_clear', { expectedRevision: 3 })
    expect(host.calls).toEqual([{ command: 'recovery_clear', args: { input: { expectedRevision: 3 } } }])
  })
})

describe('the command map', () => {
  it('names the 35 host commands and the event service', () => {
    const names = Object.keys(commandMap) as CommandName[]
    expect(names.filter((n) => !n.startsWith('plugin:'))).toHaveLength(35)
    expect(names.filter((n) => n.startsWith('plugin:')).sort()).toEqual(['plugin:event|listen', 'plugin:event|unlisten'])
    const framed = names.filter((n) => commandMap[n].request.form === 'frame').sort()
    expect(framed).toEqual(['file_export', 'file_save', 'recovery_commit'])
  })

  it('knows the 43 error codes', () => {
    expect(new Set(ERROR_CODES).size).toBe(43)
  })

  it('types each reply by its command', () => {
    expectTypeOf<CommandReply<'bridge_version'>['contract']>().toEqualTypeOf<string>()
    expectTypeOf<CommandReply<'recovery_commit'>>().toEqualTypeOf<CommandOutcome<{ revision: number }>>()
    expectTypeOf<Extract<CommandReply<'file_open'>, { ok: false; error: unknown }>['error']['code']>().toEqualTypeOf<ErrorCode>()
    expectTypeOf<Extract<CommandReply<'file_read'>, { ok: true }>['value']>().toHaveProperty('encoding')
    expectTypeOf<CommandReply<'recovery_read'>>().toHaveProperty('status')
  })
})
