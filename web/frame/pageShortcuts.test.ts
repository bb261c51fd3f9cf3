import { describe, expect, it } from 'vitest'
import { DESKTOP_PAGE_SHORTCUTS, pageShortcut } from './pageShortcuts'

const allowed = new Set(DESKTOP_PAGE_SHORTCUTS)
const key = (k: string, m: { ctrl?: boolean; meta?: boolean; shift?: boolean; prevented?: boolean } = {}) => ({
  key: k,
  ctrlKey: m.ctrl ?? false,
  metaKey: m.meta ?? false,
  shiftKey: m.shift ?? false,
  altKey: false,
  defaultPrevented: m.prevented ?? false,
})

describe('page shortcuts of the menu commands', () => {
  it.each([
    { why: 'Ctrl+N starts a project', e: key('n', { ctrl: true }), modal: false, want: 'new' },
    { why: 'Ctrl+O opens', e: key('o', { ctrl: true }), modal: false, want: 'open' },
    { why: 'Ctrl+Shift+E exports', e: key('E', { ctrl: true, shift: true }), modal: false, want: 'exportPdf' },
    { why: 'Ctrl+comma opens the settings', e: key(',', { ctrl: true }), modal: false, want: 'settings' },
    { why: 'F1 opens help', e: key('F1'), modal: false, want: 'help' },
    { why: 'Ctrl+S is the workspace files’ own', e: key('s', { ctrl: true }), modal: false, want: undefined },
    { why: 'Ctrl+Z is the planner’s own', e: key('z', { ctrl: true }), modal: false, want: undefined },
    { why: 'nothing while a modal dialog is open', e: key('n', { ctrl: true }), modal: true, want: undefined },
    { why: 'F1 under a modal dialog is nothing', e: key('F1'), modal: true, want: undefined },
    { why: 'a key another handler took is nothing', e: key('n', { ctrl: true, prevented: true }), modal: false, want: undefined },
  ])('$why', ({ e, modal, want }) => expect(pageShortcut(e, 'linux', allowed, modal)).toBe(want))

  it('takes Command on macOS and leaves Control alone there', () => {
    expect(pageShortcut(key('n', { meta: true }), 'macos', allowed, false)).toBe('new')
    expect(pageShortcut(key('n', { ctrl: true }), 'macos', allowed, false)).toBeUndefined()
  })
})
