import { beforeAll, describe, expect, it } from 'vitest'
import { createDesktopBridge } from '../bridge/desktopBridge'
import { ERROR_CODES } from '../contract/hostTypes'
import type { ScriptedAnswer, ScriptedHost } from '../../tests/browser/scripted_host'
import { aiTransportErrorMessage, createDesktopAiTransport, PersonalAITransportError } from './aiTransport'
import { english } from '../../tests/support/english'

beforeAll(async () => {
  await import('../../tests/browser/scripted_host.js')
})

const ids = ['6f1c2a3b-4d5e-4f60-8a71-92b3c4d5e6f7', '0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d']

function transportOn(commands: Record<string, ScriptedAnswer>) {
  const host: ScriptedHost = createScriptedHost({ commands })
  const queue = [...ids]
  const transport = createDesktopAiTransport(createDesktopBridge(host), 'openrouter', () => queue.shift() ?? 'exhausted')
  return { host, transport }
}

async function failure(call: Promise<unknown>): Promise<string> {
  try {
    await call
  } catch (error) {
    expect(error).toBeInstanceOf(PersonalAITransportError)
    expect((error as Error).name).toBe('PersonalAITransportError')
    return (error as PersonalAITransportError).code
  }
  throw new Error('the call succeeded')
}

const ok = (status: number, body: unknown) => ({ reply: { ok: true, value: { status, body, cost: 0.002 } } })
const refusedWith = (code: string) => ({ reply: { ok: false, error: { code } } })

describe('models and chat', () => {
  it('send a fresh request id each and give the status and body without the cost', async () => {
    const { host, transport } = transportOn({ ai_models: ok(200, { data: [] }), ai_chat: ok(429, { error: 'slow down' }) })
    await expect(transport.models()).resolves.toEqual({ status: 200, body: { data: [] } })
    await expect(transport.chat({ model: 'm', messages: [] }, 'sk-or-v1-never-sent', 'document')).resolves.toEqual({ status: 429, body: { error: 'slow down' } })
    expect(host.calls).toEqual([
      { command: 'ai_models', args: { input: { provider: 'openrouter', requestId: ids[0] } } },
      // The key text stays on the page side: the broker uses the stored key.
      { command: 'ai_chat', args: { input: { provider: 'openrouter', requestId: ids[1], kind: 'document', body: { model: 'm', messages: [] } } } },
    ])
  })

  it('forward an abort while the call runs once, under the call\'s request id, and fail as aborted at once', async () => {
    // The broker's reply is far off and would be a success: the aborted call neither waits for it nor takes it.
    const { host, transport } = transportOn({ ai_chat: { ...ok(200, { choices: [] }), delayMs: 60_000 }, ai_abort: { reply: { ok: true, value: null } } })
    const controller = new AbortController()
    const call = transport.chat({ model: 'm' }, '', 'dialogue', controller.signal)
    controller.abort()
    controller.abort()
    expect(await failure(call)).toBe('aborted')
    expect(host.calls.map((c) => c.command)).toEqual(['ai_chat', 'ai_abort'])
    expect(host.calls[1]).toEqual({ command: 'ai_abort', args: { input: { requestId: ids[0] } } })
  })

  it('send nothing for a signal aborted before the call', async () => {
    const { host, transport } = transportOn({})
    const controller = new AbortController()
    controller.abort()
    expect(await failure(transport.models(controller.signal))).toBe('aborted')
    expect(await failure(transport.chat({}, '', 'dialogue', controller.signal))).toBe('aborted')
    expect(host.calls).toEqual([])
  })

  it('stop listening once answered: a later abort sends no ai_abort', async () => {
    const { host, transport } = transportOn({ ai_models: ok(200, {}) })
    const controller = new AbortController()
    await transport.models(controller.signal)
    controller.abort()
    expect(host.calls.map((c) => c.command)).toEqual(['ai_models'])
  })

  it('turn a bridge-level refusal into internal', async () => {
    const { transport } = transportOn({ ai_models: { refuse: 'Internal' } })
    expect(await failure(transport.models())).toBe('internal')
  })

  const kept = ['aborted', 'timeout', 'network', 'credential_missing', 'credential_invalid', 'request_too_large', 'response_too_large', 'malformed_response', 'ai_busy', 'ai_limit', 'vault_locked', 'vault_denied', 'redirect_refused']
  it.each(ERROR_CODES.map((code) => ({ code, want: kept.includes(code) ? code : 'internal' })))('an error reply $code fails with $want', async ({ code, want }) => {
    const { transport } = transportOn({ ai_chat: refusedWith(code) })
    expect(await failure(transport.chat({}, '', 'dialogue'))).toBe(want)
  })
})

describe('key', () => {
  it('checks the stored key and answers the fixed body', async () => {
    const { host, transport } = transportOn({ credential_check: { reply: { ok: true, value: { provider: 'openrouter', configured: true, storage: 'session', label: null, updatedAt: null, vault: { backend: 'memory', state: 'available', persistent: false, detail: null } } } } })
    await expect(transport.key('')).resolves.toEqual({ status: 200, body: { data: { is_management_key: false, is_provisioning_key: false } } })
    expect(host.calls).toEqual([{ command: 'credential_check', args: { input: { provider: 'openrouter', requestId: ids[0] } } }])
  })

  it('refuses a key text from the page without any command', async () => {
    const { host, transport } = transportOn({})
    expect(await failure(transport.key('sk-or-v1-abcdefgh'))).toBe('unsupported')
    expect(host.calls).toEqual([])
  })

  it.each([
    { why: 'a cancelled reply', answer: { reply: { ok: false, cancelled: true } }, want: 'aborted' },
    { why: 'an invalid key', answer: refusedWith('credential_invalid'), want: 'credential_invalid' },
    { why: 'a file code', answer: refusedWith('file_corrupt'), want: 'internal' },
  ])('fails on $why with $want', async ({ answer, want }) => {
    const { transport } = transportOn({ credential_check: answer })
    expect(await failure(transport.key(''))).toBe(want)
  })

  it('passes a bridge-level refusal through unchanged', async () => {
    const { transport } = transportOn({ credential_check: { refuse: 'Internal' } })
    await expect(transport.key('')).rejects.toThrow('Internal')
  })
})

describe('aiTransportErrorMessage', () => {
  const unreachable = 'Could not reach OpenRouter. Check your connection. There is no automatic retry.'
  it.each([
    { code: 'aborted', want: 'The request was cancelled or timed out. OpenRouter may have charged it; check your activity before retrying.' },
    { code: 'timeout', want: 'The request was cancelled or timed out. OpenRouter may have charged it; check your activity before retrying.' },
    { code: 'credential_missing', want: 'Enter a valid OpenRouter key.' },
    { code: 'credential_invalid', want: 'Enter a valid OpenRouter key.' },
    { code: 'response_too_large', want: 'OpenRouter returned an incomplete response. You may have been charged; there is no automatic retry.' },
    { code: 'malformed_response', want: 'OpenRouter returned an incomplete response. You may have been charged; there is no automatic retry.' },
    { code: 'request_too_large', want: 'The load context exceeds the model limit. Choose a model with a larger context.' },
    { code: 'ai_busy', want: 'The previous request is still running. Wait for a response or cancel it.' },
    { code: 'unsupported', want: 'This action is unavailable in the desktop app. Save the key in the app settings.' },
    { code: 'network', want: unreachable },
    { code: 'internal', want: unreachable },
  ])('$code', ({ code, want }) => {
    expect(english(aiTransportErrorMessage(code))).toBe(want)
  })

  // None of these is a connection fault, so none may send the user to check the connection.
  it.each(['vault_locked', 'vault_denied', 'redirect_refused', 'ai_limit'])('%s has a message of its own', (code) => {
    const text = english(aiTransportErrorMessage(code))
    expect(text).not.toBe(unreachable)
    expect(text).not.toMatch(/connection/i)
  })

  it('says what each keyring and redirect fault is', () => {
    expect(english(aiTransportErrorMessage('vault_locked'))).toMatch(/locked/)
    expect(english(aiTransportErrorMessage('vault_denied'))).toMatch(/denied/)
    expect(english(aiTransportErrorMessage('redirect_refused'))).toMatch(/redirect/)
  })
})
