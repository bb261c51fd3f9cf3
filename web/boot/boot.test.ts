import { beforeAll, describe, expect, it } from 'vitest'
import { TranslationRuntime } from '../engine/i18n'
import { pageWorkspaceCodec } from '../engine/workspace/codec'
import { languageSteps, runBoot, type BootSteps } from './boot'
import { createDesktopBridge, createNativePorts } from '../host/bridge/desktopBridge'
import { createPlatformInstaller } from '../host/bridge/install'
import { install_desktop_cloud } from '../session/cloud/installDesktopCloud'
import { installAiCredentialPort } from '../host/services/aiCredentialPort'
import { createUpdatesController } from '../host/services/updates'
import type { ScriptedAnswer, ScriptedHost } from '../tests/browser/scripted_host'
import { bridgeVersion, healthyHost, platformCapabilities } from '../tests/browser/host_tables.js'
import { until } from '../tests/support/settle'

beforeAll(async () => {
  await import('../tests/browser/scripted_host.js')
})

function bootOn(overrides: Record<string, ScriptedAnswer> = {}, steps: Partial<BootSteps> = {}) {
  const host: ScriptedHost = createScriptedHost(healthyHost(overrides))
  const installer = createPlatformInstaller(async () => ({ createDesktopBridge: () => createDesktopBridge(host), createNativePorts }))
  const screens: string[] = []
  const boot = runBoot({
    ...installer,
    installCloud: (bridge) => install_desktop_cloud(bridge),
    installAiCredentialPort: (bridge, provider) => installAiCredentialPort(bridge, provider),
    createUpdatesController,
    createWorkspaceCodec: () => pageWorkspaceCodec,
    saveManualPdf: async () => ({ status: 'error', code: 'unsupported' }),
    initLanguage: async () => {},
    useEnglish: async () => {},
    renderPlanner: () => screens.push('planner'),
    renderFatal: () => screens.push('fatal'),
    ...steps,
  })
  return { host, boot, screens }
}

const commands = (host: ScriptedHost) => host.calls.map((c) => c.command)

describe('runBoot', () => {
  it('talks to the host in start order and renders the planner with the shell', async () => {
    const { host, boot, screens } = bootOn()
    const result = await boot
    expect(commands(host)).toEqual([
      'bridge_version',
      'plugin:event|listen',
      'platform_capabilities',
      'cloud_session',
      'plugin:event|listen',
      'credential_status',
      'plugin:event|listen',
    ])
    expect(host.calls[4]).toMatchObject({ args: { event: 'desktop:cloud-session' } })
    expect(host.calls[6]).toMatchObject({ args: { event: 'desktop:credential-status' } })
    expect(host.calls[5]).toEqual({ command: 'credential_status', args: { input: { provider: 'openrouter' } } })
    expect(screens).toEqual(['planner'])
    if (result.status !== 'rendered') throw new Error('not rendered')
    expect(result.shell.runtime).toEqual({ kind: 'desktop', platform: 'linux' })
    expect(result.shell.capabilities).toEqual(platformCapabilities)
    expect(result.shell.app).toEqual({ version: '0.22.0', channel: 'stable', signing: 'unsigned' })
  })

  it.each<{ step: string; overrides?: Record<string, ScriptedAnswer>; steps?: Partial<BootSteps> }>([
    { step: 'bridge_version refused', overrides: { bridge_version: { refuse: 'not permitted' } } },
    { step: 'a host of contract 2.0.0', overrides: { bridge_version: { reply: { ...bridgeVersion, contract: '2.0.0' } } } },
    { step: 'a host without a contract', overrides: { bridge_version: { reply: {} } } },
    { step: 'listening for opened files refused', overrides: { 'plugin:event|listen': { refuse: 'not permitted' } } },
    { step: 'platform_capabilities refused', overrides: { platform_capabilities: { refuse: 'state not managed' } } },
    { step: 'a host that is not a desktop', overrides: { platform_capabilities: { reply: { ...platformCapabilities, kind: 'web' } } } },
    { step: 'no native ports after the install', steps: { getNativePorts: () => null } },
    { step: 'cloud_session refused', overrides: { cloud_session: { refuse: 'Internal' } } },
    { step: 'credential_status refused', overrides: { credential_status: { refuse: 'Internal' } } },
    { step: 'the shell object failing', steps: { createWorkspaceCodec: () => { throw new Error('codec') } } },
  ])('shows only the fatal screen on $step', async ({ overrides, steps }) => {
    const { boot, screens } = bootOn(overrides, steps)
    await expect(boot).resolves.toEqual({ status: 'fatal' })
    expect(screens).toEqual(['fatal'])
  })

  it('starts in English when the language cannot be loaded', async () => {
    const used: string[] = []
    const { boot, screens } = bootOn({}, {
      initLanguage: async () => { throw new Error('chunk failed') },
      useEnglish: async () => { used.push('en') },
    })
    await expect(boot).resolves.toMatchObject({ status: 'rendered' })
    expect(used).toEqual(['en'])
    expect(screens).toEqual(['planner'])
  })

  it('lets the host close the window from the fatal screen once the page is attached', async () => {
    const { host, boot } = bootOn({ credential_status: { refuse: 'Internal' } })
    await boot
    await until(() => host.listenerCount('desktop:close-requested') === 1, 'the close listener')
    expect(host.emit('desktop:close-requested', { requestId: 'a'.repeat(32), reason: 'quit' })).toBe(1)
    await until(() => host.calls.at(-1)?.command === 'host_respond_close', 'the close answer')
    expect(host.calls.at(-1)).toEqual({
      command: 'host_respond_close',
      args: { input: { requestId: 'a'.repeat(32), decision: 'discard' } },
    })
  })

  it('has nobody to answer when the bridge could not even be made', async () => {
    const { boot, screens } = bootOn({}, { getDesktopBridge: () => null, installPlatform: async () => { throw new Error('no runtime') } })
    await expect(boot).resolves.toEqual({ status: 'fatal' })
    expect(screens).toEqual(['fatal'])
  })
})

describe('languageSteps', () => {
  function runtimeWith(stored: string | null, address = 'stowra://localhost/index.html') {
    const storage = new Map<string, string>(stored ? [['vessora.language.v1', stored]] : [])
    const runtime = new TranslationRuntime({
      english: new Map(),
      loaders: {
        de: () => Promise.reject(new Error('chunk failed')),
        fr: async () => ({ default: new Map() }),
      },
      host: {
        storage: { getItem: (k) => storage.get(k) ?? null, setItem: (k, v) => void storage.set(k, v) },
        address: () => address,
      },
    })
    return { runtime, storage }
  }

  async function boot(steps: ReturnType<typeof languageSteps>) {
    try {
      await steps.initLanguage()
    } catch {
      await steps.useEnglish()
    }
  }

  it.each([
    { why: 'the stored language', stored: 'de', address: 'stowra://localhost/index.html' },
    { why: 'the language the address names', stored: 'fr', address: 'stowra://localhost/index.html?lang=de' },
  ])('stores English when $why cannot be loaded', async ({ stored, address }) => {
    const { runtime, storage } = runtimeWith(stored, address)
    await boot(languageSteps(runtime))
    expect(runtime.current_language()).toBe('en')
    expect(storage.get('vessora.language.v1')).toBe('en')
  })

  it('stores the language it loaded', async () => {
    const { runtime, storage } = runtimeWith(null, 'stowra://localhost/index.html?lang=fr')
    await boot(languageSteps(runtime))
    expect(runtime.current_language()).toBe('fr')
    expect(storage.get('vessora.language.v1')).toBe('fr')
  })

  it('starts in English with an unsupported language in the address and no stored choice', async () => {
    const { runtime, storage } = runtimeWith(null, 'stowra://localhost/index.html?lang=pt-BR')
    await boot(languageSteps(runtime))
    expect(runtime.current_language()).toBe('en')
    expect(storage.get('vessora.language.v1')).toBe('en')
  })
})
