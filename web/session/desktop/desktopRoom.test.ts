import { beforeAll, describe, expect, it } from 'vitest'
import { createDesktopBridge, createNativePorts } from '../../host/bridge/desktopBridge'
import { installAiCredentialPort } from '../../host/services/aiCredentialPort'
import { createDesktopShell } from '../../host/services/desktopShell'
import { createUpdatesController } from '../../host/services/updates'
import { errorMessage } from '../../host/services/errorMessage'
import type { ScriptedHost } from '../../tests/browser/scripted_host'
import { bridgeVersion, healthyHost, platformCapabilities } from '../../tests/browser/host_tables.js'
import { settle, until } from '../../tests/support/settle'
import { startedStore } from '../../tests/support/testStore'
import { row } from '../../tests/planner/fixtures'
import { new_project } from '../../engine/core'
import { desktopMenu } from '../../boot/desktopMenu'
import { open_dialog_of } from '../store/dialogs'
import type { PlannerStore } from '../store/store'
import { FILE_NOT_OPENED } from './desktopRoom'

beforeAll(async () => {
  await import('../../tests/browser/scripted_host.js')
})

const descriptor = { ref: 'a'.repeat(32), displayName: 'plan.stowra', size: 10, digest: 'b'.repeat(64), modifiedAt: null, kind: 'stowra' }
const requestId = (n: number) => n.toString(16).padStart(32, '0')

/** A started store holding work that is in no file, with its desktop room installed on a shell over a scripted host. */
async function desktopOn(): Promise<{ host: ScriptedHost; store: PlannerStore }> {
  const host: ScriptedHost = createScriptedHost(healthyHost())
  const bridge = createDesktopBridge(host)
  const shell = createDesktopShell({
    bridge,
    openedFiles: await createNativePorts(bridge, bridgeVersion),
    version: bridgeVersion,
    capabilities: platformCapabilities,
    ai: await installAiCredentialPort(bridge, 'openrouter'),
    updates: createUpdatesController(bridge, { updater: 'off' }),
    saveManualPdf: async () => ({ status: 'cancelled' }),
    channel: 'stable',
  })
  const store = await startedStore({ ...new_project(Date.now()), cargo: [row('a', { name: 'Box', quantity: 3 })] })
  expect(store.recovery.clean()).toBe(false)
  store.desktop.install({ shell, menu: desktopMenu(store), watch_wake: () => () => {}, now: () => 0 })
  await until(() => host.listenerCount('desktop:close-requested') === 1 && host.listenerCount('desktop:menu') === 1, 'the desktop subscriptions')
  return { host, store }
}

const question = (store: PlannerStore) => open_dialog_of(store.getState().view, 'unsaved-changes')?.question ?? null
const closeAnswers = (host: ScriptedHost) => host.calls.filter((call) => call.command === 'host_respond_close').map((call) => call.args)
const menuStates = (host: ScriptedHost) => host.calls.filter((call) => call.command === 'host_menu_state').map((call) => (call.args as { input: Record<string, boolean> }).input)

describe('the desktop room', () => {
  it('asks about unsaved work before a close and answers the shell as the user chose', async () => {
    const { host, store } = await desktopOn()
    host.emit('desktop:close-requested', { requestId: requestId(1), reason: 'window' })
    await until(() => question(store)?.phase === 'asking', 'the unsaved-changes question')
    expect(question(store)?.reason).toBe('close')
    store.leave.cancel()
    await until(() => closeAnswers(host).length === 1, 'the first answer')

    host.emit('desktop:close-requested', { requestId: requestId(2), reason: 'quit' })
    await until(() => question(store)?.phase === 'asking', 'the second question')
    store.leave.discard()
    await until(() => closeAnswers(host).length === 2, 'the second answer')
    expect(closeAnswers(host)).toEqual([
      { input: { requestId: requestId(1), decision: 'cancel' } },
      { input: { requestId: requestId(2), decision: 'discard' } },
    ])
    expect(store.getState().updates.applying).toBe(false)
  })

  it('while an update is applied opens no file from outside and runs no menu command; a refused file is named with its reason', async () => {
    const { host, store } = await desktopOn()
    // Before the update a menu command runs, and a file from outside asks about the unsaved work.
    host.emit('desktop:menu', { action: 'settings' })
    await until(() => open_dialog_of(store.getState().view, 'project-settings') !== null, 'the project settings')
    store.close_dialog()
    host.emit('desktop:file-opened', { descriptor, source: 'association' })
    await until(() => question(store)?.phase === 'asking', 'the question for the file')
    expect(question(store)).toMatchObject({ reason: 'file-association', target: 'plan.stowra' })
    store.leave.cancel()
    await until(() => question(store) === null, 'the question closed')
    expect(menuStates(host).at(-1)).toMatchObject({ new: true, settings: true })

    host.emit('desktop:close-requested', { requestId: requestId(3), reason: 'update' })
    await until(() => question(store)?.reason === 'restart', 'the restart question')
    store.leave.discard()
    await until(() => closeAnswers(host).length === 1, 'the answer to the update')
    expect(closeAnswers(host)).toEqual([{ input: { requestId: requestId(3), decision: 'discard' } }])
    expect(store.getState().updates.applying).toBe(true)
    expect(menuStates(host).at(-1)).toMatchObject({ new: false, open: false, save: false, settings: true })

    const project = store.active_project()
    host.emit('desktop:file-opened', { descriptor, source: 'second-instance' })
    host.emit('desktop:menu', { action: 'settings' })
    host.emit('desktop:menu', { action: 'new' })
    await settle()
    expect(question(store)).toBeNull()
    expect(open_dialog_of(store.getState().view, 'project-settings')).toBeNull()
    expect(store.active_project()).toBe(project)
    expect(store.getState().notice).toBeNull()
    expect(host.calls.some((call) => call.command === 'file_read')).toBe(false)

    host.emit('desktop:file-opened', { refused: { name: 'huge.stowra', code: 'file_too_large' } })
    expect(store.getState().notice).toMatchObject({ text: FILE_NOT_OPENED, params: { p0: 'huge.stowra', p1: errorMessage('file_too_large') } })
  })
})
