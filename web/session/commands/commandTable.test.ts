import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, expect, it, vi } from 'vitest'
import { english } from '../../tests/support/english'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { startedStore, testStore } from '../../tests/support/testStore'
import { new_project } from '../../engine/core'
import { WAIT_FOR_SAVING } from '../recovery/recoveryController'
import { commandState } from './commandState'
import { COMMAND_TABLE, dispatch_command, dispatch_key_command, refuse_key_command, run_command, type CommandState } from './commandTable'
import { menuCommandStates, shortcutLabel } from './menuCommands'

// The shell's menu as its header is configured from the table: label until the page sends its own, state at start.
const MENU_JSON = join(import.meta.dirname, '..', '..', '..', 'context', 'menu.json')
const shellMenu = new Map((JSON.parse(readFileSync(MENU_JSON, 'utf8')) as { commands: { id: string; defaultLabel: string; enabledAtStart: boolean }[] }).commands.map((c) => [c.id, c]))

describe('the command table', () => {
  it.each([
    { id: 'new', label: 'New project', linux: 'Ctrl+N', macos: '⌘N', shell: 'New', atStart: true },
    { id: 'open', label: 'Open…', linux: 'Ctrl+O', macos: '⌘O', shell: 'Open…', atStart: true },
    { id: 'save', label: 'Save', linux: 'Ctrl+S', macos: '⌘S', shell: 'Save', atStart: false },
    { id: 'saveAs', label: 'Save as…', linux: 'Ctrl+Shift+S', macos: '⇧⌘S', shell: 'Save As…', atStart: false },
    { id: 'exportPdf', label: 'Export PDF', linux: 'Ctrl+Shift+E', macos: '⇧⌘E', shell: 'Export PDF…', atStart: false },
    { id: 'undo', label: 'Undo', linux: 'Ctrl+Z', macos: '⌘Z', shell: 'Undo', atStart: false },
    { id: 'redo', label: 'Redo', linux: 'Ctrl+Y', macos: '⇧⌘Z', shell: 'Redo', atStart: false },
    { id: 'settings', label: 'Project Settings', linux: 'Ctrl+,', macos: '⌘,', shell: 'Settings…', atStart: true },
    { id: 'help', label: 'Help', linux: 'F1', macos: 'F1', shell: 'Help', atStart: true },
    { id: 'about', label: 'About', linux: '', macos: '', shell: 'About Stowra', atStart: true },
    { id: 'signIn', label: 'Sign in', linux: '', macos: '', shell: 'Sign in…', atStart: true },
    { id: 'signOut', label: 'Sign out…', linux: '', macos: '', shell: 'Sign out', atStart: false },
  ] as const)('$id is "$label", $linux on Linux and "$macos" on macOS; the shell starts it as "$shell"', ({ id, label, linux, macos, shell, atStart }) => {
    const at = COMMAND_TABLE.findIndex((row) => row.id === id)
    expect(english(COMMAND_TABLE[at]!.label)).toBe(label)
    expect([shortcutLabel(id, 'linux'), shortcutLabel(id, 'macos')]).toEqual([linux, macos])
    expect(shellMenu.get(id)).toMatchObject({ defaultLabel: shell, enabledAtStart: atStart })
  })

  it('holds the twelve commands in the menu order', () => {
    expect(COMMAND_TABLE.map((row) => row.id)).toEqual(['new', 'open', 'save', 'saveAs', 'exportPdf', 'undo', 'redo', 'settings', 'help', 'about', 'signIn', 'signOut'])
  })
})

const idle: CommandState = {
  ready: true,
  busy: false,
  locked: false,
  hasPlan: true,
  canUndo: true,
  canRedo: true,
  exporting: false,
  plannerBusy: false,
  recoveryBlocked: false,
  hasWork: true,
  cloudEnabled: true,
  hasCloudSession: false,
}
const enabled = (c: Partial<CommandState>) =>
  Object.entries(menuCommandStates({ ...idle, ...c }))
    .filter(([, on]) => on)
    .map(([id]) => id)

describe('when the commands are enabled', () => {
  it.each([
    { why: 'an idle workspace with a plan', c: {}, want: ['new', 'open', 'save', 'saveAs', 'exportPdf', 'undo', 'redo', 'settings', 'help', 'about', 'signIn'] },
    { why: 'busy leaves settings, help and about', c: { busy: true, hasCloudSession: true }, want: ['settings', 'help', 'about'] },
    { why: 'locked still opens', c: { locked: true }, want: ['open', 'settings', 'help', 'about', 'signIn'] },
    { why: 'not ready still opens', c: { ready: false, cloudEnabled: false }, want: ['open', 'settings', 'help', 'about'] },
    { why: 'an export running', c: { exporting: true, canUndo: false, canRedo: false }, want: ['new', 'open', 'save', 'saveAs', 'settings', 'help', 'about', 'signIn'] },
    { why: 'a calculation running makes no report', c: { plannerBusy: true }, want: ['new', 'open', 'save', 'saveAs', 'undo', 'redo', 'settings', 'help', 'about', 'signIn'] },
    { why: 'no current plan', c: { hasPlan: false, cloudEnabled: false }, want: ['new', 'open', 'save', 'saveAs', 'undo', 'redo', 'settings', 'help', 'about'] },
    { why: 'nothing loaded offers no save', c: { hasWork: false }, want: ['new', 'open', 'exportPdf', 'undo', 'redo', 'settings', 'help', 'about', 'signIn'] },
    { why: 'signed in offers sign-out only', c: { hasCloudSession: true }, want: ['new', 'open', 'save', 'saveAs', 'exportPdf', 'undo', 'redo', 'settings', 'help', 'about', 'signOut'] },
  ])('$why', ({ c, want }) => expect(enabled(c)).toEqual(want))

  it('leaves only settings, help and about while an update is being applied, and runs none of them then', async () => {
    const store = testStore(new FakeRecoveryStore())
    await store.start()
    store.updates.set_applying(true)
    expect(enabled(commandState(store))).toEqual(['settings', 'help', 'about'])
    run_command(store, 'help')
    dispatch_command(store, 'help')
    await Promise.resolve()
    expect(store.getState().preferences.page ?? 'planner').toBe('planner')
    store.updates.set_applying(false)
    dispatch_command(store, 'help')
    dispatch_command(store, 'quit')
    await Promise.resolve()
    expect(store.getState().preferences.page).toBe('help')
  })

  it('says to wait when New project is asked for while a copy is being written, and adds no project', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(new_project(Date.parse('2026-01-01T00:00:00Z'), (text) => text ?? ''), { port: fake })
    const before = store.workspace().projects.length
    fake.holdCommits = true
    store.set_preferences({ labels: true })
    await vi.waitFor(() => expect(store.can_edit()).toBe(false), { timeout: 10_000 })
    expect(enabled(commandState(store))).toContain('new')
    await store.start_new_project()
    expect(store.getState().notice?.text).toBe(WAIT_FOR_SAVING)
    expect(store.workspace().projects.length).toBe(before)
    fake.releaseCommits()
  })

  it('says to wait when its key finds the workspace still being read, and when a dialog holds it while an edit is saved', async () => {
    const fake = new FakeRecoveryStore()
    fake.holdReads = true
    const reading = testStore(fake)
    const started = reading.start()
    dispatch_key_command(reading, 'new')
    expect(reading.getState().notice?.text).toBe(WAIT_FOR_SAVING)
    fake.releaseReads()
    await started

    const store = await startedStore(new_project(Date.parse('2026-01-01T00:00:00Z'), (text) => text ?? ''), { port: new FakeRecoveryStore() })
    const before = store.workspace().projects.length
    // A dialog open and nothing being saved: the dialog is in front, the key does nothing.
    refuse_key_command(store, 'new')
    expect(store.getState().notice).toBeNull()
    const renamed = store.edit_project({ name: 'Renamed' })
    refuse_key_command(store, 'new')
    expect(store.getState().notice?.text).toBe(WAIT_FOR_SAVING)
    expect(await renamed).toBe(true)
    await Promise.resolve()
    expect(store.workspace().projects.length).toBe(before)
  })

  it('leaves its key unexplained while an update is being applied, which the page says itself', async () => {
    const store = testStore(new FakeRecoveryStore())
    await store.start()
    store.updates.set_applying(true)
    dispatch_key_command(store, 'new')
    refuse_key_command(store, 'new')
    expect(store.getState().notice).toBeNull()
  })
})
