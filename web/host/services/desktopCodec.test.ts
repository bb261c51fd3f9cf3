// The desktop codec and its staged-key handle over the real bridge and a scripted host: what is sent,
// in which order, and what each reply becomes.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { createDesktopBridge } from '../bridge/desktopBridge'
import type { CredentialStatus } from '../contract/hostTypes'
import type { ScriptedAnswer, ScriptedHost } from '../../tests/browser/scripted_host'
import { credentialStatus } from '../../tests/browser/host_tables.js'
import { sampleSnapshot } from '../../tests/workspace/fixtures'
import { english } from '../../tests/support/english'
import { encode_workspace_file } from '../../engine/workspace/envelope'
import { KEY, keyedFile, PASSWORD, STAGE, stageReply, withKey } from '../../tests/support/keyedFiles'
import type { WorkspaceSnapshot } from '../../engine/workspace/snapshot'
import { codecErrorMessage, createDesktopWorkspaceCodec, createStagedCredential, DesktopCodecError, type KeyChoice } from './desktopCodec'

beforeAll(async () => {
  await import('../../tests/browser/scripted_host.js')
})
afterEach(() => vi.useRealTimers())

const none = credentialStatus as CredentialStatus
const inVault: CredentialStatus = { ...none, configured: true, storage: 'vault', label: 'sk-or-v1-…mnop' }

function codecOn(commands: Record<string, ScriptedAnswer | ScriptedAnswer[]>, choice: KeyChoice | null = 'vault') {
  const host: ScriptedHost = createScriptedHost({ commands })
  // Each ask notes how many commands had gone out before it, so the order of asking and staging shows.
  const asked: number[] = []
  const codec = createDesktopWorkspaceCodec({
    bridge: createDesktopBridge(host),
    chooseKey: async () => {
      asked.push(host.calls.length)
      return choice
    },
    refresh: async () => inVault,
  })
  return { host, codec, asked, commands: () => host.calls.map((c) => c.command) }
}

async function rejection(call: Promise<unknown>): Promise<Error> {
  try {
    await call
  } catch (error) {
    return error as Error
  }
  throw new Error('the call succeeded')
}

describe('decode', () => {
  it.each([
    { why: 'a plain file', password: undefined, make: () => encode_workspace_file(sampleSnapshot()) },
    { why: 'a protected file without the key', password: PASSWORD, make: () => encode_workspace_file(sampleSnapshot(), { password: PASSWORD }) },
  ])('opens $why with the page codec, asking nothing and sending nothing', async ({ password, make }) => {
    const { codec, asked, commands } = codecOn({})
    const decoded = await codec.decode(await make(), password)
    expect(decoded).toMatchObject({ credentialImported: false, credential: null, encrypted: password !== undefined })
    expect(decoded.staged).toBeUndefined()
    expect(asked).toEqual([])
    expect(commands()).toEqual([])
  })

  it('asks first, then stages once with the choice: a scrubbed snapshot and a handle', async () => {
    const snapshot = sampleSnapshot()
    const text = await keyedFile(snapshot)
    const { host, codec, asked } = codecOn({ secret_stage: stageReply(snapshot) })
    const decoded = await codec.decode(text, PASSWORD)
    expect(asked).toEqual([0])
    expect(host.calls).toEqual([{ command: 'secret_stage', args: { input: { envelope: text, password: PASSWORD, rememberKey: 'vault' } } }])
    expect(decoded).toMatchObject({ encrypted: true, includesSecrets: true, credentialImported: false, credential: none })
    expect(decoded.snapshot.workspaceId).toBe(snapshot.workspaceId)
    expect(decoded.snapshot.personalAI.settings.apiKey).toBe('')
    expect(decoded.staged).toMatchObject({ stageId: STAGE, decision: 'vault', keyLabel: 'sk-or-v1-…mnop' })
  })

  it.each([
    { why: 'the key is left unused, even if the host names a stage', choice: 'discard' as const, stageId: STAGE },
    { why: 'the host staged nothing', choice: 'session' as const, stageId: null },
  ])('gives no handle when $why', async ({ choice, stageId }) => {
    const snapshot = sampleSnapshot()
    const { host, codec } = codecOn({ secret_stage: stageReply(snapshot, { stageId }) }, choice)
    expect((await codec.decode(await keyedFile(snapshot), PASSWORD)).staged).toBeUndefined()
    expect(host.calls).toEqual([{ command: 'secret_stage', args: { input: expect.objectContaining({ rememberKey: choice }) } }])
  })

  it('takes the cargo names of a file the host opened on one clean line', async () => {
    const base = sampleSnapshot()
    const project = base.workspace.projects[0]!
    const snapshot = { ...base, workspace: { ...base.workspace, projects: [{ ...project, cargo: project.cargo.map((row) => ({ ...row, name: '\u202eBox\u0000\n1' })) }] } }
    const { codec } = codecOn({ secret_stage: stageReply(snapshot) }, 'discard')
    const decoded = await codec.decode(await keyedFile(snapshot), PASSWORD)
    expect(decoded.snapshot.workspace.projects[0]!.cargo.map((row) => row.name)).toEqual(['Box 1'])
  })

  it.each([
    { why: 'shorter than 8', password: 'seven77' },
    { why: 'longer than 1,024', password: 'p'.repeat(1025) },
  ])('refuses a password $why before asking anything', async ({ password }) => {
    const { codec, asked, commands } = codecOn({})
    const error = await rejection(codec.decode(await keyedFile(), password))
    expect(error).toBeInstanceOf(DesktopCodecError)
    expect((error as DesktopCodecError).code).toBe('file_password')
    expect(english(error.message)).toBe('Enter a password of 8 to 1024 characters.')
    expect(asked).toEqual([])
    expect(commands()).toEqual([])
  })

  it('stops with an abort when the choice is cancelled: nothing reaches the host', async () => {
    const snapshot = sampleSnapshot()
    const { codec, commands, asked } = codecOn({ secret_stage: stageReply(snapshot) }, null)
    expect((await rejection(codec.decode(await keyedFile(snapshot), PASSWORD))).name).toBe('AbortError')
    expect(asked).toEqual([0])
    expect(commands()).toEqual([])
  })

  it('stops with an abort when the host answers the stage as cancelled', async () => {
    const { codec } = codecOn({ secret_stage: { reply: { ok: false, cancelled: true } } })
    expect((await rejection(codec.decode(await keyedFile(), PASSWORD))).name).toBe('AbortError')
  })

  it.each([
    { code: 'file_password', want: 'Wrong password or damaged workspace file. Your data has not changed.' },
    { code: 'file_corrupt', want: 'The Stowra workspace file is damaged. Your data has not changed.' },
    { code: 'file_unsupported', want: 'This workspace file version is not supported. Update Stowra.' },
    { code: 'file_too_large', want: 'The workspace file must be smaller than 75 MiB.' },
    { code: 'credential_missing', want: 'Before saving a key in a file, save your OpenRouter key in the app.' },
    { code: 'credential_invalid', want: 'The OpenRouter key in the file has an invalid format. The file was not opened.' },
    { code: 'vault_locked', want: 'The key storage is locked. Unlock it and try again.' },
    { code: 'vault_unavailable', want: 'The key storage is unavailable. The key can only be kept for this session.' },
    { code: 'vault_denied', want: 'Access to the key storage was denied.' },
    { code: 'not_found', want: 'The key import has timed out. Open the file again.' },
    { code: 'internal', want: 'The encrypted file could not be processed. Your data has not changed.' },
    { code: 'network', want: 'The encrypted file could not be processed. Your data has not changed.' },
  ])('a stage refused with $code fails with its message', async ({ code, want }) => {
    const { codec, commands } = codecOn({ secret_stage: { reply: { ok: false, error: { code } } } })
    const error = await rejection(codec.decode(await keyedFile(), PASSWORD))
    expect(error).toMatchObject({ name: 'DesktopCodecError', code })
    expect(commands()).toEqual(['secret_stage'])
    expect(english(error.message)).toBe(want)
    expect(english(codecErrorMessage(code))).toBe(want)
  })

  it.each([
    { why: 'nothing staged', stageId: null, want: ['secret_stage'] },
    { why: 'a stage', stageId: STAGE, want: ['secret_stage', 'secret_abort'] },
  ])('refuses a snapshot that comes back with a key, with $why, and drops the stage', async ({ stageId, want }) => {
    const snapshot = sampleSnapshot()
    const { codec, commands } = codecOn({ secret_stage: stageReply(withKey(snapshot, KEY), { stageId }), secret_abort: { reply: { ok: true, value: null } } })
    const error = await rejection(codec.decode(await keyedFile(snapshot), PASSWORD))
    expect(error).toMatchObject({ name: 'DesktopCodecError', code: 'internal' })
    expect(english(error.message)).toBe('The native host returned a key in the snapshot. The file was not opened.')
    expect(commands()).toEqual(want)
  })

  it('refuses a damaged snapshot with the damaged message and drops its stage', async () => {
    const { codec, commands } = codecOn({
      secret_stage: { reply: { ok: true, value: { stageId: STAGE, snapshot: { format: 'x' }, includesSecrets: true, keyLabel: null, credential: none, expiresAt: null } } },
      secret_abort: { reply: { ok: true, value: null } },
    })
    const error = await rejection(codec.decode(await keyedFile(), PASSWORD))
    expect(english(error.message)).toBe('The Stowra workspace file is damaged. Your data has not changed.')
    expect(commands()).toEqual(['secret_stage', 'secret_abort'])
  })
})

describe('encode', () => {
  it('leaves a save without the key to the page codec', async () => {
    const { codec, commands } = codecOn({})
    const text = await codec.encode(sampleSnapshot(), { password: PASSWORD })
    expect(JSON.parse(text)).toMatchObject({ includesSecrets: false, encryption: { algorithm: 'AES-GCM' } })
    expect(commands()).toEqual([])
  })

  it('seals a save with the key through the host, sending the snapshot without any key', async () => {
    const { host, codec } = codecOn({ secret_encode: { reply: { ok: true, value: { envelope: '{"sealed":true}' } } } })
    await expect(codec.encode(withKey(sampleSnapshot(), KEY), { password: PASSWORD, includeSecrets: true })).resolves.toBe('{"sealed":true}')
    const sent = (host.calls[0]!.args as { input: { snapshot: WorkspaceSnapshot; password: string } }).input
    expect(host.calls[0]!.command).toBe('secret_encode')
    expect(sent.password).toBe(PASSWORD)
    expect(sent.snapshot.personalAI.settings.apiKey).toBe('')
    expect(JSON.stringify(sent)).not.toContain(KEY)
  })

  it('refuses the key without a password', async () => {
    const { codec, commands } = codecOn({})
    const error = await rejection(codec.encode(sampleSnapshot(), { includeSecrets: true }))
    expect(english(error.message)).toBe('Set a workspace password to save API keys.')
    expect(commands()).toEqual([])
  })

  it.each([
    { why: 'cancelled', answer: { reply: { ok: false, cancelled: true } }, name: 'AbortError', message: undefined },
    { why: 'refused for a missing key', answer: { reply: { ok: false, error: { code: 'credential_missing' } } }, name: 'DesktopCodecError', message: 'Before saving a key in a file, save your OpenRouter key in the app.' },
    { why: 'refused for a locked store', answer: { reply: { ok: false, error: { code: 'vault_locked' } } }, name: 'DesktopCodecError', message: 'The key storage is locked. Unlock it and try again.' },
  ])('fails as the host answered: $why', async ({ answer, name, message }) => {
    const { codec } = codecOn({ secret_encode: answer })
    const error = await rejection(codec.encode(sampleSnapshot(), { password: PASSWORD, includeSecrets: true }))
    expect(error.name).toBe(name)
    if (message) expect(english(error.message)).toBe(message)
  })
})

describe('the staged key handle', () => {
  function handleOn(commands: Record<string, ScriptedAnswer>, readStatus: () => Promise<CredentialStatus> = async () => inVault) {
    const host: ScriptedHost = createScriptedHost({ commands })
    const handle = createStagedCredential({ bridge: createDesktopBridge(host), stageId: STAGE, decision: 'vault', keyLabel: null, readStatus })
    return { host, handle, commands: () => host.calls.map((c) => c.command) }
  }

  it('commits once: a second commit fails as expired without a call, and a later abort sends nothing', async () => {
    const { host, handle, commands } = handleOn({ secret_commit: { reply: { ok: true, value: { credentialImported: true, credential: inVault } } } })
    await expect(handle.commit()).resolves.toEqual({ credentialImported: true, credential: inVault })
    expect(host.calls[0]).toEqual({ command: 'secret_commit', args: { input: { stageId: STAGE } } })
    const again = await rejection(handle.commit())
    expect(again).toMatchObject({ name: 'DesktopCodecError', code: 'not_found' })
    expect(english(again.message)).toBe('The key import has timed out. Open the file again.')
    await handle.abort()
    expect(commands()).toEqual(['secret_commit'])
  })

  it('aborts once, ignoring the failure, and refuses a commit after it', async () => {
    const { handle, commands } = handleOn({ secret_abort: { refuse: 'gone' } })
    await handle.abort()
    await handle.abort()
    expect(commands()).toEqual(['secret_abort'])
    expect(await rejection(handle.commit())).toMatchObject({ code: 'not_found' })
  })

  it.each([
    { why: 'an error reply', answer: { reply: { ok: false, error: { code: 'vault_denied' } } }, want: { name: 'DesktopCodecError', code: 'vault_denied' } },
    { why: 'a cancelled reply', answer: { reply: { ok: false, cancelled: true } }, want: { name: 'AbortError' } },
  ])('fails a commit on $why', async ({ answer, want }) => {
    const { handle } = handleOn({ secret_commit: answer })
    expect(await rejection(handle.commit())).toMatchObject(want)
  })

  it('answers a rejected commit with the status it reads, as an internal failure', async () => {
    const { handle } = handleOn({ secret_commit: { refuse: 'Internal' } })
    await expect(handle.commit()).resolves.toEqual({ credentialImported: false, credential: inVault, credentialError: 'internal' })
  })

  it.each([
    { why: 'takes longer than 1.5 s', reader: () => new Promise<CredentialStatus>(() => {}) },
    { why: 'fails', reader: () => Promise.reject(new Error('Internal')) },
  ])('gives no status when the reader $why', async ({ reader }) => {
    vi.useFakeTimers()
    const { handle } = handleOn({ secret_commit: { refuse: 'Internal' } }, reader)
    const answer = handle.commit()
    await vi.advanceTimersByTimeAsync(1500)
    await expect(answer).resolves.toEqual({ credentialImported: false, credential: null, credentialError: 'internal' })
  })
})
