import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, expect, it, vi } from 'vitest'
import { english } from '../../tests/support/english'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { startedStore, testStore } from '../../tests/support/testStore'
import { new_project } from '../../engine/core'
import { WAIT_FOR_SAVING } from '../recovery/recoveryController'
import { NOTHING_TO_SAVE } from '../files/fileFlows'
import { open_dialog_of } from '../store/dialogs'
import type { PlannerStore } from '../store/store'
import { commandState } from './commandState'
import { COMMAND_TABLE, command_turn, commandRow, dialog_key_command, dispatch_command, dispatch_key_command, run_command, type CommandState, type MenuCommand } from './commandTable'
import { COMMAND_PRESSED_AGAIN, COMMAND_BEHIND_WAITING, COMMAND_NOT_RUN_DIALOG, COMMAND_NOT_RUN_SAVE_FAILED, COMMAND_WAITS, command_waiting } from './heldCommand'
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
  writing: false,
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

  it('holds its key while the workspace is still being read, and starts the project once it is read', async () => {
    const fake = new FakeRecoveryStore()
    fake.holdReads = true
    const reading = testStore(fake)
    const started = reading.start()
    dispatch_key_command(reading, 'new')
    expect(reading.getState().notice?.text).toBe(COMMAND_WAITS)
    fake.releaseReads()
    await started
    await vi.waitFor(() => expect(reading.getState().recovery.bootstrap).toBe('existing'), { timeout: 10_000 })
    expect(command_waiting(reading)).toBe(false)
  })

  it('holds its key under a dialog while the dialog\'s edit is saved: it runs once the dialog has gone, never behind one', async () => {
    const project = new_project(Date.parse('2026-01-01T00:00:00Z'), (text) => text ?? '')
    const store = await startedStore(project, { port: new FakeRecoveryStore() })
    const before = store.workspace().projects.length
    // A dialog open and nothing being saved: the dialog is in front, the key does nothing and says so.
    dialog_key_command(store, 'new', () => true)
    expect(store.getState().notice?.text).toBe(COMMAND_NOT_RUN_DIALOG)
    expect(store.workspace().projects.length).toBe(before)

    // The dialog closes with its stored change, as the settings dialog does: the project starts after it.
    let dialogOpen = true
    const renamed = store.edit_project({ name: 'Renamed' }).then((stored) => {
      dialogOpen = false
      return stored
    })
    dialog_key_command(store, 'new', () => dialogOpen)
    expect(store.getState().notice?.text).toBe(COMMAND_WAITS)
    expect(await renamed).toBe(true)
    await vi.waitFor(() => expect(store.workspace().projects.length).toBe(before + 1), { timeout: 10_000 })
    expect(store.workspace().projects.find((p) => p.id === project.id)?.name).toBe('Renamed')
    expect(store.active_project().id).not.toBe(project.id)

    // A dialog that stays open after the write keeps the page still, and says so.
    await store.recovery.settled()
    const kept = store.edit_project({ name: 'Renamed again' })
    dialog_key_command(store, 'new', () => true)
    expect(await kept).toBe(true)
    await vi.waitFor(() => expect(command_waiting(store)).toBe(false), { timeout: 10_000 })
    expect(store.getState().notice?.text).toBe(COMMAND_NOT_RUN_DIALOG)
    expect(store.workspace().projects.length).toBe(before + 1)
  })

  it('runs Ctrl+Z, pressed while an automatic copy is written, once the copy is written', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(new_project(Date.parse('2026-01-01T00:00:00Z'), (text) => text ?? ''), { port: fake })
    expect(await store.edit_project({ name: 'Renamed' })).toBe(true)
    await store.recovery.settled()
    fake.holdCommits = true
    store.set_preferences({ labels: true })
    await vi.waitFor(() => expect(commandState(store).writing).toBe(true), { timeout: 10_000 })
    dispatch_key_command(store, 'undo')
    expect(store.getState().notice?.text).toBe(COMMAND_WAITS)
    // The menu's press of the command that waits is refused as a repeated press: one step back, not two.
    dispatch_command(store, 'undo')
    expect(store.getState().notice?.text).toBe(COMMAND_PRESSED_AGAIN)
    await Promise.resolve()
    expect(store.active_project().name).toBe('Renamed')
    fake.releaseCommits()
    await vi.waitFor(() => expect(store.active_project().name).not.toBe('Renamed'), { timeout: 10_000 })
    await store.recovery.settled()
    expect(store.getState().undo.future.length).toBe(1)
  })

  it('waits with New project chosen in the menu while a copy is written, and drops it while the menu shows it disabled', async () => {
    const fake = new FakeRecoveryStore()
    fake.holdReads = true
    const reading = testStore(fake)
    const started = reading.start()
    dispatch_command(reading, 'new')
    expect(command_waiting(reading)).toBe(false)
    fake.releaseReads()
    await started

    const store = await startedStore(new_project(Date.parse('2026-01-01T00:00:00Z'), (text) => text ?? ''), { port: fake })
    const before = store.workspace().projects.length
    fake.holdCommits = true
    store.set_preferences({ labels: true })
    await vi.waitFor(() => expect(commandState(store).writing).toBe(true), { timeout: 10_000 })
    dispatch_command(store, 'new')
    expect(store.getState().notice?.text).toBe(COMMAND_WAITS)
    fake.releaseCommits()
    await vi.waitFor(() => expect(store.workspace().projects.length).toBe(before + 1), { timeout: 10_000 })
  })

  it('runs no other command before the one that waits: the settings then open on the new project', async () => {
    const fake = new FakeRecoveryStore()
    const project = new_project(Date.parse('2026-01-01T00:00:00Z'), (text) => text ?? '')
    const store = await startedStore(project, { port: fake })
    fake.holdCommits = true
    const renamed = store.edit_project({ name: 'Renamed' })
    dispatch_key_command(store, 'new')
    dispatch_key_command(store, 'settings')
    expect(store.getState().notice?.text).toBe(COMMAND_BEHIND_WAITING)
    await Promise.resolve()
    expect(store.getState().view.dialog).toBeNull()
    fake.releaseCommits()
    expect(await renamed).toBe(true)
    await vi.waitFor(() => expect(command_waiting(store)).toBe(false), { timeout: 10_000 })
    await vi.waitFor(() => expect(store.active_project().id).not.toBe(project.id), { timeout: 10_000 })
    dispatch_key_command(store, 'settings')
    await Promise.resolve()
    expect(store.getState().view.dialog).toEqual({ kind: 'project-settings' })
  })

  it('refuses a second press of the waiting command with a word, while it waits and while its own change is written: one project', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(new_project(Date.parse('2026-01-01T00:00:00Z'), (text) => text ?? ''), { port: fake })
    const before = store.workspace().projects.length
    fake.holdCommits = true
    const renamed = store.edit_project({ name: 'Renamed' })
    // The key event's time of the press, and the page's clock when it came.
    const pressedAt = 1000
    dispatch_key_command(store, 'new', undefined, { madeAt: pressedAt, gotAt: performance.now() })
    dispatch_key_command(store, 'new', undefined, { madeAt: pressedAt + 5, gotAt: performance.now() })
    expect(store.getState().notice?.text).toBe(COMMAND_PRESSED_AGAIN)
    // The first press waits a while, longer than the presses are apart.
    await new Promise((resolve) => setTimeout(resolve, 50))
    // Released, the waiting one runs and its project is being stored: a press now is the same press, late.
    fake.commitDelayMs = 500
    fake.releaseCommits()
    expect(await renamed).toBe(true)
    await vi.waitFor(() => expect([command_waiting(store), store.getState().savingInProgress]).toEqual([false, true]), { timeout: 10_000, interval: 5 })
    store.dismiss_notice()
    dispatch_key_command(store, 'new')
    expect(store.getState().notice?.text).toBe(COMMAND_PRESSED_AGAIN)
    fake.commitDelayMs = 0
    await vi.waitFor(() => expect(store.workspace().projects.length).toBe(before + 1), { timeout: 10_000 })
    await store.recovery.settled()
    await new Promise((resolve) => setTimeout(resolve, 10))
    expect(store.workspace().projects.length).toBe(before + 1)
    // A press made while the first one waited but reaching the page only now is that press repeated too.
    store.dismiss_notice()
    dispatch_key_command(store, 'new', undefined, { madeAt: pressedAt + 10, gotAt: performance.now() })
    expect(store.getState().notice?.text).toBe(COMMAND_PRESSED_AGAIN)
    await new Promise((resolve) => setTimeout(resolve, 10))
    expect(store.workspace().projects.length).toBe(before + 1)
    // Once that change is written, a press made afterwards is a new command again.
    dispatch_key_command(store, 'new', undefined, { madeAt: pressedAt + 60_000, gotAt: performance.now() })
    await vi.waitFor(() => expect(store.workspace().projects.length).toBe(before + 2), { timeout: 10_000 })
  })

  it('holds Ctrl+S pressed while a change is stored, saying it waits for saving, and saves once the change is written', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(new_project(Date.parse('2026-01-01T00:00:00Z'), (text) => text ?? ''), { port: fake })
    fake.holdCommits = true
    const renamed = store.edit_project({ name: 'Renamed' })
    dispatch_key_command(store, 'save')
    expect(store.getState().notice).toMatchObject({ text: COMMAND_WAITS, params: { p0: 'Save' } })
    expect(store.getState().recovery.error).toBeNull()
    fake.releaseCommits()
    expect(await renamed).toBe(true)
    // A workspace in no file asks for its name first.
    await vi.waitFor(() => expect(open_dialog_of(store.getState().view, 'workspace-file')?.panel).toBe('save'), { timeout: 10_000 })
  })

  it('runs Ctrl+Z pressed in the settings dialog as its rename is stored, once the dialog has gone: the rename is undone', async () => {
    const fake = new FakeRecoveryStore()
    const project = new_project(Date.parse('2026-01-01T00:00:00Z'), (text) => text ?? '')
    const store = await startedStore(project, { port: fake })
    let dialogOpen = true
    fake.holdCommits = true
    const renamed = store.edit_project({ name: 'Renamed' }).then((stored) => {
      dialogOpen = false
      return stored
    })
    dialog_key_command(store, 'undo', () => dialogOpen)
    expect(store.getState().notice?.text).toBe(COMMAND_WAITS)
    fake.releaseCommits()
    expect(await renamed).toBe(true)
    await vi.waitFor(() => expect(store.active_project().name).toBe(project.name), { timeout: 10_000 })
    expect(store.getState().undo.future).toHaveLength(1)
  })

  it('drops a waiting New project with a word when the write it waited for fails', async () => {
    const fake = new FakeRecoveryStore()
    const store = await startedStore(new_project(Date.parse('2026-01-01T00:00:00Z'), (text) => text ?? ''), { port: fake })
    const before = store.workspace().projects.length
    fake.holdCommits = true
    fake.commitError = 'disk_full'
    const renamed = store.edit_project({ name: 'Renamed' })
    dispatch_key_command(store, 'new')
    fake.releaseCommits()
    expect(await renamed).toBe(false)
    await vi.waitFor(() => expect(store.getState().notice?.text).toBe(COMMAND_NOT_RUN_SAVE_FAILED), { timeout: 10_000 })
    expect(store.workspace().projects.length).toBe(before)
  })

  it('leaves its key unexplained while an update is being applied, which the page says itself', async () => {
    const store = testStore(new FakeRecoveryStore())
    await store.start()
    store.updates.set_applying(true)
    dispatch_key_command(store, 'new')
    dialog_key_command(store, 'new', () => true)
    expect(store.getState().notice).toBeNull()
  })
})

describe('which commands wait for a write under way', () => {
  const waiting = (c: Partial<CommandState>) =>
    COMMAND_TABLE.filter((row) => command_turn(row, { ...idle, ...c }, row.enabled({ ...idle, ...c })) === 'wait').map((row) => row.id)
  it.each([
    { why: 'nothing written runs or refuses each at once', c: {}, want: [] },
    { why: 'a write under way holds the changes the store would refuse, and the saves', c: { writing: true }, want: ['new', 'save', 'saveAs', 'undo', 'redo'] },
    { why: 'the start read holds them while nothing is ready', c: { writing: true, ready: false }, want: ['new', 'save', 'saveAs', 'undo', 'redo'] },
    { why: 'a locked page holds none: it says why itself', c: { writing: true, locked: true }, want: [] },
  ])('$why', ({ c, want }) => expect(waiting(c)).toEqual(want))

  it.each([
    { id: 'settings', c: { writing: true }, want: 'run' },
    { id: 'exportPdf', c: { writing: true }, want: 'run' },
    { id: 'new', c: { busy: true }, want: 'refused' },
  ] as const)('$id with $c: $want', ({ id, c, want }) => {
    const state = { ...idle, ...c }
    expect(command_turn(commandRow(id as MenuCommand), state, commandRow(id).enabled(state))).toBe(want)
  })
})

describe('Ctrl+S over a recovery copy that could not be read', () => {
  const damagedStart = async (): Promise<PlannerStore> => {
    const fake = new FakeRecoveryStore()
    fake.readStatus = 'corrupt'
    const store = testStore(fake)
    await store.start()
    return store
  }

  it.each(['save', 'saveAs'] as const)('%s opens the file panel saying why nothing is saved', async (id) => {
    const store = await damagedStart()
    expect(store.getState().recovery).toMatchObject({ recoveryBlocked: true, hasWork: false })
    dispatch_key_command(store, id)
    expect(open_dialog_of(store.getState().view, 'workspace-file')).toEqual({ kind: 'workspace-file', panel: 'manage', asked: true })
    expect(store.getState().recovery.error).toBe(NOTHING_TO_SAVE)
    // Closed, the panel takes its word along: the copy's own notice is left with the copy's problem alone.
    store.recovery.close_panel()
    expect(open_dialog_of(store.getState().view, 'workspace-file')?.asked).toBeUndefined()
    expect(store.getState().recovery).toMatchObject({ error: null, recoveryBlocked: true })
  })
})
