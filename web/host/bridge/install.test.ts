import { beforeAll, describe, expect, it } from 'vitest'
import { createDesktopBridge, createNativePorts } from './desktopBridge'
import { createPlatformInstaller, PlatformInstallError } from './install'
import type { ScriptedAnswer, ScriptedHost } from '../../tests/browser/scripted_host'
import { bridgeVersion, healthyHost, platformCapabilities } from '../../tests/browser/host_tables.js'

beforeAll(async () => {
  await import('../../tests/browser/scripted_host.js')
})

function installerOn(overrides: Record<string, ScriptedAnswer | ScriptedAnswer[]> = {}) {
  const host: ScriptedHost = createScriptedHost(healthyHost(overrides))
  const installer = createPlatformInstaller(async () => ({
    createDesktopBridge: () => createDesktopBridge(host),
    createNativePorts,
  }))
  return { host, installer }
}

const commandsCalled = (host: ScriptedHost) => host.calls.map((c) => c.command)

describe('installPlatform', () => {
  it('checks the contract, listens for opened files, then attaches, and keeps ports and capabilities', async () => {
    const { host, installer } = installerOn()
    expect(installer.getNativePorts()).toBeNull()
    await expect(installer.installPlatform()).resolves.toEqual(platformCapabilities)
    expect(commandsCalled(host)).toEqual(['bridge_version', 'plugin:event|listen', 'platform_capabilities'])
    expect(installer.getNativePorts()?.version).toEqual(bridgeVersion)
    expect(installer.getHostCapabilities()).toEqual(platformCapabilities)
  })

  it('has no native ports before the install has finished', async () => {
    const { installer } = installerOn({ platform_capabilities: { reply: platformCapabilities, delayMs: 20 } })
    const pending = installer.installPlatform()
    await new Promise((resolve) => setTimeout(resolve, 5))
    expect(installer.getNativePorts()).toBeNull()
    await pending
    expect(installer.getNativePorts()).not.toBeNull()
  })

  it.each<{ name: string; overrides: Record<string, ScriptedAnswer>; error: Error; calls: string[] }>([
    {
      name: 'a host of another major contract',
      overrides: { bridge_version: { reply: { ...bridgeVersion, contract: '2.0.0' } } },
      error: new PlatformInstallError('incompatible_bridge', 'Desktop host contract 2.0.0 is not compatible with this app.'),
      calls: ['bridge_version'],
    },
    {
      name: 'a host that is not a desktop',
      overrides: { platform_capabilities: { reply: { ...platformCapabilities, kind: 'web' } } },
      error: new PlatformInstallError('unsupported', 'Desktop host did not report a desktop runtime.'),
      calls: ['bridge_version', 'plugin:event|listen', 'platform_capabilities'],
    },
    {
      name: 'a refused bridge_version',
      overrides: { bridge_version: { refuse: 'not permitted' } },
      error: new Error('not permitted'),
      calls: ['bridge_version'],
    },
    {
      name: 'a refused platform_capabilities',
      overrides: { platform_capabilities: { refuse: 'state not registered' } },
      error: new Error('state not registered'),
      calls: ['bridge_version', 'plugin:event|listen', 'platform_capabilities'],
    },
  ])('fails on $name, once, and never asks the host again', async ({ overrides, error, calls }) => {
    const { host, installer } = installerOn(overrides)
    const first = installer.installPlatform()
    await expect(first).rejects.toThrow(error.message)
    if (error instanceof PlatformInstallError) await expect(first).rejects.toMatchObject({ name: 'PlatformInstallError', code: error.code })

    const second = installer.installPlatform()
    expect(second).toBe(first)
    await expect(second).rejects.toThrow(error.message)
    expect(commandsCalled(host)).toEqual(calls)
    expect(installer.getNativePorts()).toBeNull()
  })

  it('keeps the bridge it made after a failure, so the fatal screen can still answer the host', async () => {
    const { installer } = installerOn({ platform_capabilities: { reply: { ...platformCapabilities, kind: 'web' } } })
    await installer.installPlatform().catch(() => {})
    expect(installer.getDesktopBridge()).not.toBeNull()
  })
})
