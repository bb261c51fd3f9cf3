import { createUpdatesController } from './updates'
import { beforeAll, describe, expect, it } from 'vitest'
import { createDesktopBridge } from '../bridge/desktopBridge'
import type { AiCredentialPort } from './aiCredentialPort'
import type { CredentialStatus } from '../contract/hostTypes'
import { createDesktopShell, releaseChannel, signingWord } from './desktopShell'
import type { ScriptedAnswer, ScriptedHost } from '../../tests/browser/scripted_host'
import { bridgeVersion, credentialStatus, platformCapabilities } from '../../tests/browser/host_tables.js'
import { settle, until } from '../../tests/support/settle'

beforeAll(async () => {
  await import('../../tests/browser/scripted_host.js')
})

// These cases never reach the key: a port that only answers its status.
const unusedCredentialPort: AiCredentialPort = {
  provider: 'openrouter',
  credential: () => credentialStatus as CredentialStatus,
  subscribe: () => () => {},
  setCredential: () => Promise.reject(new Error('unused')),
  removeCredential: () => Promise.reject(new Error('unused')),
  checkCredential: () => Promise.reject(new Error('unused')),
  refresh: () => Promise.reject(new Error('unused')),
  transport: () => null,
  dispose() {},
}

function shellOn(commands: Record<string, ScriptedAnswer> = {}) {
  const host: ScriptedHost = createScriptedHost({ commands })
  const shell = createDesktopShell({
    bridge: createDesktopBridge(host),
    version: bridgeVersion,
    capabilities: platformCapabilities,
    ai: unusedCredentialPort,
    updates: createUpdatesController(createDesktopBridge(host), { updater: 'off' }),
    saveManualPdf: async () => ({ status: 'cancelled' }),
    channel: 'stable',
  })
  return { host, shell }
}

describe('releaseChannel and signingWord', () => {
  it.each([
    { version: '0.22.0', channel: 'stable' },
    { version: '10.0.3', channel: 'stable' },
    { version: '0.22.0.1', channel: 'preview' },
    { version: '0.22.0-beta.2', channel: 'preview' },
    { version: '0.022.0', channel: 'preview' },
    { version: '1.2', channel: 'preview' },
  ])('$version is $channel', ({ version, channel }) => {
    expect(releaseChannel(version)).toBe(channel)
  })

  it('calls only macOS builds ad-hoc signed, and says unknown when made without a word', () => {
    expect(signingWord('macos')).toBe('adhoc')
    expect(signingWord('linux')).toBe('unsigned')
    expect(shellOn().shell.app.signing).toBe('unknown')
  })
})

describe('openExternal', () => {
  it('refuses a link outside the allow-list without calling the host', async () => {
    const { host, shell } = shellOn()
    await expect(shell.actions.openExternal('http://stowra.app/')).resolves.toEqual({ status: 'error', code: 'route_not_allowed' })
    expect(host.calls).toEqual([])
  })

  it.each<{ answer: ScriptedAnswer; want: unknown }>([
    { answer: { reply: { ok: true, value: null } }, want: { status: 'ok', delivery: 'durable' } },
    { answer: { reply: { ok: false, error: { code: 'route_not_allowed' } } }, want: { status: 'error', code: 'route_not_allowed' } },
    { answer: { refuse: 'not permitted' }, want: { status: 'error', code: 'unsupported' } },
  ])('maps the host answer $answer', async ({ answer, want }) => {
    const { host, shell } = shellOn({ host_open_external: answer })
    await expect(shell.actions.openExternal('https://stowra.app/help')).resolves.toEqual(want)
    expect(host.calls).toEqual([{ command: 'host_open_external', args: { input: { url: 'https://stowra.app/help' } } }])
  })
})

describe('menu', () => {
  it('hands the action of each menu event to the handler until unsubscribed', async () => {
    const { host, shell } = shellOn()
    const actions: string[] = []
    const stop = shell.onMenuCommand((a) => actions.push(a))
    await until(() => host.listenerCount('desktop:menu') === 1, 'the menu subscription')
    host.emit('desktop:menu', { action: 'save' })
    stop()
    await until(() => host.listenerCount('desktop:menu') === 0, 'the end of the menu subscription')
    host.emit('desktop:menu', { action: 'open' })
    expect(actions).toEqual(['save'])
    expect(host.listenerCount('desktop:menu')).toBe(0)
  })

  it('leaves no subscription behind when unsubscribed before the subscription completed', async () => {
    const { host, shell } = shellOn()
    const actions: string[] = []
    shell.onMenuCommand((a) => actions.push(a))()
    await settle()
    expect(host.emit('desktop:menu', { action: 'save' })).toBe(0)
    expect(host.listenerCount('desktop:menu')).toBe(0)
    expect(actions).toEqual([])
  })

  it('ignores failures of the menu state and label commands', async () => {
    const menuState = { new: true, open: true, save: true, saveAs: true, exportPdf: false, undo: false, redo: false, settings: true, help: true, about: true, signIn: false, signOut: false }
    const { host, shell } = shellOn({ host_menu_state: { refuse: 'bad' } })
    shell.publishMenuState(menuState)
    shell.publishMenuLabels({ file: 'File' })
    await settle()
    expect(host.calls).toEqual([
      { command: 'host_menu_state', args: { input: menuState } },
      { command: 'host_menu_labels', args: { input: { file: 'File' } } },
    ])
  })
})
