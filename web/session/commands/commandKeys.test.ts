import { describe, expect, it } from 'vitest'
import { FakeRecoveryStore } from '../../tests/support/fakeRecoveryStore'
import { testStore } from '../../tests/support/testStore'
import { close_on_escape, keyCommand, keyHeldByDialog, type KeyPlace } from './commandKeys'

const key = (k: string, m: { ctrl?: boolean; meta?: boolean; shift?: boolean; prevented?: boolean } = {}) => ({
  key: k,
  ctrlKey: m.ctrl ?? false,
  metaKey: m.meta ?? false,
  shiftKey: m.shift ?? false,
  altKey: false,
  defaultPrevented: m.prevented ?? false,
})
const page: KeyPlace = { desktop: true, modalOpen: false, textTarget: false }
const modal: KeyPlace = { ...page, modalOpen: true }
const field: KeyPlace = { ...page, textTarget: true }
const web: KeyPlace = { ...page, desktop: false }

describe('the command of a key press', () => {
  it.each([
    { why: 'Ctrl+N starts a project', e: key('n', { ctrl: true }), place: page, want: 'new' },
    { why: 'Ctrl+O opens', e: key('o', { ctrl: true }), place: page, want: 'open' },
    { why: 'Ctrl+Shift+E exports', e: key('E', { ctrl: true, shift: true }), place: page, want: 'exportPdf' },
    { why: 'Ctrl+comma opens the settings', e: key(',', { ctrl: true }), place: page, want: 'settings' },
    { why: 'F1 opens help', e: key('F1'), place: page, want: 'help' },
    { why: 'Ctrl+N in a text field still starts a project', e: key('n', { ctrl: true }), place: field, want: 'new' },
    { why: 'nothing of the page while a modal dialog is open', e: key('n', { ctrl: true }), place: modal, want: undefined },
    { why: 'F1 under a modal dialog is nothing', e: key('F1'), place: modal, want: undefined },
    { why: 'a page key another handler took is nothing', e: key('n', { ctrl: true, prevented: true }), place: page, want: undefined },
    { why: 'the page keys belong to the desktop shell', e: key('n', { ctrl: true }), place: web, want: undefined },
    { why: 'Ctrl+S saves in a field, in a dialog and without the shell', e: key('s', { ctrl: true }), place: { ...modal, textTarget: true, desktop: false }, want: 'save' },
    { why: 'Ctrl+Shift+S saves as', e: key('S', { ctrl: true, shift: true }), place: page, want: 'saveAs' },
    { why: 'Ctrl+Z undoes outside fields', e: key('z', { ctrl: true }), place: web, want: 'undo' },
    { why: 'Ctrl+Shift+Z redoes', e: key('Z', { ctrl: true, shift: true }), place: page, want: 'redo' },
    { why: 'Ctrl+Y redoes as the menu says', e: key('y', { ctrl: true }), place: page, want: 'redo' },
    { why: 'Ctrl+Z in a text field is the field’s own', e: key('z', { ctrl: true }), place: field, want: undefined },
    { why: 'Ctrl+Z another handler took is nothing', e: key('z', { ctrl: true, prevented: true }), place: page, want: undefined },
  ])('$why', ({ e, place, want }) => expect(keyCommand(e, 'linux', place)).toBe(want))

  it('takes Command on macOS for the menu keys, and either modifier for undo', () => {
    expect(keyCommand(key('n', { meta: true }), 'macos', page)).toBe('new')
    expect(keyCommand(key('n', { ctrl: true }), 'macos', page)).toBeUndefined()
    expect(keyCommand(key('z', { ctrl: true }), 'macos', page)).toBe('undo')
    expect(keyCommand(key('z', { meta: true, shift: true }), 'macos', page)).toBe('redo')
    expect(keyCommand(key('z', { meta: true }), 'linux', page)).toBe('undo')
  })
})

describe('the page key a modal dialog holds', () => {
  it.each([
    { why: 'Ctrl+N under a modal dialog', e: key('n', { ctrl: true }), place: modal, want: 'new' },
    { why: 'F1 under a modal dialog', e: key('F1'), place: modal, want: 'help' },
    { why: 'none without a dialog: the key runs', e: key('n', { ctrl: true }), place: page, want: undefined },
    { why: 'none for a save, which runs in a dialog too', e: key('s', { ctrl: true }), place: modal, want: undefined },
    { why: 'none for undo, which the dialog’s fields keep', e: key('z', { ctrl: true }), place: modal, want: undefined },
    { why: 'undo in a dialog whose change is being stored, also without the shell', e: key('z', { ctrl: true }), place: { ...modal, desktop: false, storingChange: true }, want: 'undo' },
    { why: 'redo likewise, by Ctrl+Y', e: key('y', { ctrl: true }), place: { ...modal, storingChange: true }, want: 'redo' },
    { why: 'none for undo another handler took', e: key('z', { ctrl: true, prevented: true }), place: { ...modal, storingChange: true }, want: undefined },
    { why: 'none without the shell', e: key('n', { ctrl: true }), place: { ...modal, desktop: false }, want: undefined },
  ])('$why', ({ e, place, want }) => expect(keyHeldByDialog(e, 'linux', place)).toBe(want))
})

describe('what Escape closes', () => {
  it.each([
    { why: 'the popover, the export menu and the selection', editorOpen: false, page: 'planner', want: { dialog: null, exportMenuOpen: false, selection: null } },
    { why: 'only the popover while the 3D editor is open', editorOpen: true, page: 'planner', want: { dialog: null, exportMenuOpen: true, selection: 'a:1' } },
    { why: 'the selection stays away from the planner page', editorOpen: false, page: 'help', want: { dialog: null, exportMenuOpen: false, selection: 'a:1' } },
  ] as const)('$why', ({ editorOpen, page, want }) => {
    const store = testStore(new FakeRecoveryStore())
    store.set_preferences({ editorOpen, page })
    store.open_dialog({ kind: 'about' })
    store.set_export_menu_open(true)
    store.select_unit('a:1', 'a')
    close_on_escape(store)
    expect(store.getState().view).toMatchObject(want)
  })

  it('leaves a modal dialog to close itself', () => {
    const store = testStore(new FakeRecoveryStore())
    store.open_dialog({ kind: 'project-settings' })
    close_on_escape(store)
    expect(store.getState().view.dialog).toEqual({ kind: 'project-settings' })
  })
})
