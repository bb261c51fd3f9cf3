// Opening and saving protected files that carry the AI key, on the real store and controller with the
// desktop codec over the real bridge and a scripted host: the workspace is restored before the key is
// kept, a failed keep never undoes the open, and recovery copies never carry the key.
import { beforeAll, describe, expect, it } from 'vitest'
import { createDesktopBridge } from '../../host/bridge/desktopBridge'
import type { CredentialStatus } from '../../host/contract/hostTypes'
import { createDesktopWorkspaceCodec, type KeyChoice } from '../../host/services/desktopCodec'
import { parse_workspace_envelope, seal_workspace_text } from '../../engine/workspace/envelope'
import { pageWorkspaceCodec } from '../../engine/workspace/codec'
import { snapshot_json } from '../../engine/workspace/snapshotText'
import type { ScriptedAnswer, ScriptedHost } from '../../tests/browser/scripted_host'
import { credentialStatus } from '../../tests/browser/host_tables.js'
import { english } from '../../tests/support/english'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { KEY, keyedFile, PASSWORD, stageReply, withKey } from '../../tests/support/keyedFiles'
import { filePanel, testStore } from '../../tests/support/testStore'
import { sampleSnapshot } from '../../tests/workspace/fixtures'
import type { FileBinding, WorkspaceFilePort } from './fileFlows'
import { idle, until } from '../../tests/support/settle'

beforeAll(async () => {
  await import('../../tests/browser/scripted_host.js')
})

// Real timers: the scripted host answers on its own timers. The autosave's pause is waited for (`until`), not timed.
const none = credentialStatus as CredentialStatus
const status = (storage: 'vault' | 'session'): CredentialStatus => ({ ...none, configured: true, storage, label: 'sk-or-v1-…mnop' })
const committed = (storage: 'vault' | 'session') => ({ reply: { ok: true, value: { credentialImported: true, credential: status(storage) } } })
const refused = (code: string) => ({ reply: { ok: false, error: { code } } })
const OPENED = 'Workspace opened.'

/** A file port that hands out one picked file and keeps what is written, by name. */
function filePort(text: string) {
  const written = new Map<string, string>()
  const binding = (name: string): FileBinding => ({ kind: 'desktop', ref: `ref-${name}`, name, contentDigest: 'a'.repeat(64) })
  const port: WorkspaceFilePort = {
    pick: async () => ({ file: new File([text], 'job.stowra'), binding: binding('job.stowra') }),
    read: async () => ({ file: new File([text], 'job.stowra'), binding: binding('job.stowra') }),
    async write(target, content) {
      const name = target.kind === 'desktop-new' ? target.name : target.name
      written.set(name, content)
      return binding(name)
    },
    fileName: (name) => (name.endsWith('.stowra') ? name : `${name}.stowra`),
    exportBlob: async () => ({ status: 'cancelled' }),
  }
  return { port, written }
}

async function storeWith(commands: Record<string, ScriptedAnswer | ScriptedAnswer[]>, choice: KeyChoice | null, text: string) {
  const host: ScriptedHost = createScriptedHost({ commands })
  const bridge = createDesktopBridge(host)
  // Each ask notes how many commands had gone out before it.
  const asked: number[] = []
  const codec = createDesktopWorkspaceCodec({
    bridge,
    chooseKey: async () => {
      asked.push(host.calls.length)
      return choice
    },
    refresh: async () => none,
  })
  const recovery = new FakeRecoveryStore()
  const files = filePort(text)
  const store = testStore(recovery, { codec, filePort: files.port, translate: english })
  await store.start()
  return { host, store, recovery, asked, files, commands: () => host.calls.map((c) => c.command) }
}

/** Opens the keyed file: picked, then unlocked with the password. */
async function openKeyed(commands: Record<string, ScriptedAnswer | ScriptedAnswer[]>, choice: KeyChoice | null) {
  const snapshot = sampleSnapshot()
  const text = await keyedFile(snapshot)
  const env = await storeWith({ secret_stage: stageReply(snapshot), ...commands }, choice, text)
  expect(await env.store.recovery.open_file()).toEqual({ status: 'locked' })
  const unlocked = await env.store.recovery.unlock(PASSWORD)
  await idle(env.store)
  return { ...env, snapshot, unlocked }
}

describe('opening a protected file that carries the key', () => {
  it.each([
    { why: 'remembered in the keychain', choice: 'vault' as const, commit: committed('vault'), tail: "The key from the file was saved in the system's secure storage." },
    { why: 'kept for the session', choice: 'session' as const, commit: committed('session'), tail: 'The key from the file lasts until the app closes.' },
    { why: 'a keep the store refused as locked', choice: 'vault' as const, commit: refused('vault_locked'), tail: "The key from the file was not saved: the system's storage is locked. Unlock it and open the file again. The stored key is unchanged." },
    { why: 'a keep the store refused', choice: 'vault' as const, commit: refused('vault_denied'), tail: 'The key from the file was not saved: the system did not give the app access to the storage. Open the file again and choose to use the key only in this session. The stored key is unchanged.' },
    { why: 'a keep of a store that is unavailable', choice: 'vault' as const, commit: refused('vault_unavailable'), tail: "The key from the file was not saved: the system's secure storage is unavailable. Open the file again and choose to use the key only in this session. The stored key is unchanged." },
    { why: 'an expired stage', choice: 'vault' as const, commit: refused('not_found'), tail: 'The key from the file was not saved: the wait time ran out. Open the file again. The stored key is unchanged.' },
    { why: 'a commit the bridge refused', choice: 'session' as const, commit: { refuse: 'Internal' }, tail: 'Could not confirm whether the key from the file was saved. Check the key status in Personal AI.' },
  ])('restores the workspace, then settles the key: $why', async ({ choice, commit, tail }) => {
    const { store, recovery, snapshot, unlocked, commands, host, asked } = await openKeyed({ secret_commit: commit }, choice)
    expect(unlocked).toBe(true)
    // The user is asked before the host opens the file, which it stages once with the choice.
    expect(asked).toEqual([0])
    expect(commands()).toEqual(['secret_stage', 'secret_commit'])
    expect(host.calls[0]).toMatchObject({ args: { input: { rememberKey: choice } } })
    // The recovery copy was written before the key was kept, and it holds no key.
    expect(recovery.commits.length).toBeGreaterThan(0)
    expect(recovery.copy?.envelope).not.toContain(KEY)
    expect(store.getState().recovery).toMatchObject({ encrypted: true, includeSecrets: false, fileName: 'job.stowra' })
    expect(filePanel(store)).toBeNull()
    expect(store.workspace().projects[0]!.id).toBe(snapshot.workspace.projects[0]!.id)
    expect(store.getState().notice?.text).toBe(`${OPENED} ${tail}`)
  })

  it('leaves the key unused when told so: nothing is kept and the notice says so', async () => {
    const { store, commands, unlocked } = await openKeyed({}, 'discard')
    expect(unlocked).toBe(true)
    expect(commands()).toEqual(['secret_stage'])
    expect(store.getState().notice?.text).toBe(`${OPENED} The key from the file was not used.`)
  })

  it('stops at a cancelled choice: nothing reaches the host, nothing is restored or shown', async () => {
    const { store, commands, unlocked, recovery } = await openKeyed({}, null)
    expect(unlocked).toBe(false)
    expect(commands()).toEqual([])
    expect(recovery.commits).toEqual([])
    expect(store.getState().recovery).toMatchObject({ error: null, encrypted: false })
    expect(filePanel(store)).toBe('unlock')
    expect(store.getState().notice).toBeNull()
  })

  it('refuses a snapshot the host returned with a key: nothing is restored and the stage is dropped', async () => {
    const snapshot = sampleSnapshot()
    const text = await keyedFile(snapshot)
    const env = await storeWith({ secret_stage: stageReply(withKey(snapshot, KEY)), secret_abort: { reply: { ok: true, value: null } } }, 'vault', text)
    await env.store.recovery.open_file()
    expect(await env.store.recovery.unlock(PASSWORD)).toBe(false)
    expect(env.commands()).toEqual(['secret_stage', 'secret_abort'])
    expect(env.recovery.commits).toEqual([])
    expect(english(env.store.getState().recovery.error ?? '')).toBe('The native host returned a key in the snapshot. The file was not opened.')
  })

  it('refuses a file whose head claims a key it does not carry: nothing is kept or restored', async () => {
    // Sealed with the head's flag set over a snapshot whose key is empty: the page's own reader calls it
    // damaged, and so does the shell, which answers the stage with file_corrupt.
    const text = await seal_workspace_text(snapshot_json(sampleSnapshot()), PASSWORD, true)
    expect(pageWorkspaceCodec.probe(text)).toEqual({ encrypted: true, includesSecrets: true })
    await expect(pageWorkspaceCodec.decode(text, PASSWORD)).rejects.toThrow()
    const env = await storeWith({ secret_stage: refused('file_corrupt') }, 'vault', text)
    expect(await env.store.recovery.open_file()).toEqual({ status: 'locked' })
    expect(await env.store.recovery.unlock(PASSWORD)).toBe(false)
    expect(env.host.calls).toEqual([{ command: 'secret_stage', args: { input: { envelope: text, password: PASSWORD, rememberKey: 'vault' } } }])
    expect(env.recovery.commits).toEqual([])
    expect(english(env.store.getState().recovery.error ?? '')).toBe('The Stowra workspace file is damaged. Your data has not changed.')
  })

  it('drops the stage, and keeps nothing, when the restore fails after the decode', async () => {
    const snapshot = sampleSnapshot()
    const text = await keyedFile(snapshot)
    const env = await storeWith({ secret_stage: stageReply(snapshot), secret_abort: { reply: { ok: true, value: null } } }, 'vault', text)
    await env.store.recovery.open_file()
    env.recovery.readStatus = 'locked'
    env.recovery.copy = null
    // A recovery store that refuses the commit stops the restore before the key step.
    env.recovery.commit = async () => ({ ok: false, error: { code: 'recovery_unavailable' } })
    expect(await env.store.recovery.unlock(PASSWORD)).toBe(false)
    expect(env.commands()).toEqual(['secret_stage', 'secret_abort'])
  })
})

describe('saving with the key', () => {
  it('seals the explicit save through the host, while every recovery copy stays without the key', async () => {
    const env = await storeWith({ secret_encode: { reply: { ok: true, value: { envelope: '{"sealed":"by the host"}' } } } }, 'vault', '')
    env.store.recovery.save_as()
    await env.store.recovery.submit_save({ encrypt: true, includeKey: true, password: PASSWORD, confirmation: PASSWORD, name: 'keyed' })
    await idle(env.store)
    expect(env.files.written.get('keyed.stowra')).toBe('{"sealed":"by the host"}')
    expect(env.commands()).toEqual(['secret_encode'])
    expect(env.store.getState().recovery.includeSecrets).toBe(true)

    // An edit's autosave goes to the recovery store, protected but without the key and without the host.
    const before = env.recovery.commits.length
    expect(await env.store.edit_project({ name: 'Edited' })).toBe(true)
    await until(() => env.recovery.commits.length > before && !env.store.getState().recovery.committing)
    const copy = env.recovery.copy!
    expect(parse_workspace_envelope(copy.envelope)).toMatchObject({ includesSecrets: false, encryption: { algorithm: 'AES-GCM' } })
    expect(env.commands()).toEqual(['secret_encode'])

    // A later explicit save keeps the choice and is sealed by the host again.
    env.store.recovery.save()
    await idle(env.store)
    expect(env.commands()).toEqual(['secret_encode', 'secret_encode'])
  })
})
