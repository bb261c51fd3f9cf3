import { describe, expect, it } from 'vitest'
import { load_dictionary, translate } from '../../engine/i18n'
import { menuCommands } from './commandTable'
import { matchShortcut, shortcutLabel, translateMenuLabels } from './menuCommands'

const key = (k: string, m: { ctrl?: boolean; meta?: boolean; shift?: boolean; alt?: boolean } = {}) => ({
  key: k,
  ctrlKey: m.ctrl ?? false,
  metaKey: m.meta ?? false,
  shiftKey: m.shift ?? false,
  altKey: m.alt ?? false,
})

describe('shortcuts', () => {
  it.each([
    { why: 'Ctrl+N on Linux', e: key('n', { ctrl: true }), platform: 'linux', want: 'new' },
    { why: 'Ctrl+Shift+S is save as', e: key('S', { ctrl: true, shift: true }), platform: 'linux', want: 'saveAs' },
    { why: 'Ctrl+Shift+E exports', e: key('E', { ctrl: true, shift: true }), platform: 'linux', want: 'exportPdf' },
    { why: 'Ctrl+E without Shift is nothing', e: key('e', { ctrl: true }), platform: 'linux', want: undefined },
    { why: 'Command on Linux is nothing', e: key('n', { meta: true }), platform: 'linux', want: undefined },
    { why: 'Ctrl+Y redoes on Linux', e: key('y', { ctrl: true }), platform: 'linux', want: 'redo' },
    { why: 'Ctrl+Shift+Z redoes on Linux too', e: key('Z', { ctrl: true, shift: true }), platform: 'linux', want: 'redo' },
    { why: 'Command+Shift+Z redoes on macOS', e: key('z', { meta: true, shift: true }), platform: 'macos', want: 'redo' },
    { why: 'Command+Y is nothing on macOS', e: key('y', { meta: true }), platform: 'macos', want: undefined },
    { why: 'Control on macOS is nothing', e: key('n', { ctrl: true }), platform: 'macos', want: undefined },
    { why: 'Ctrl+comma opens settings', e: key(',', { ctrl: true }), platform: 'linux', want: 'settings' },
    { why: 'F1 alone is help', e: key('F1'), platform: 'linux', want: 'help' },
    { why: 'F1 with Shift is nothing', e: key('F1', { shift: true }), platform: 'linux', want: undefined },
    { why: 'F1 with Ctrl is nothing', e: key('F1', { ctrl: true }), platform: 'linux', want: undefined },
    { why: 'Alt cancels any match', e: key('n', { ctrl: true, alt: true }), platform: 'linux', want: undefined },
    { why: 'a bare letter is nothing', e: key('n'), platform: 'linux', want: undefined },
  ])('$why', ({ e, platform, want }) => expect(matchShortcut(e, platform)).toBe(want))

  it.each([
    { command: 'saveAs', platform: 'linux', want: 'Ctrl+Shift+S' },
    { command: 'saveAs', platform: 'macos', want: '⇧⌘S' },
    { command: 'redo', platform: 'linux', want: 'Ctrl+Y' },
    { command: 'redo', platform: 'macos', want: '⇧⌘Z' },
    { command: 'settings', platform: 'linux', want: 'Ctrl+,' },
    { command: 'help', platform: 'macos', want: 'F1' },
    { command: 'about', platform: 'linux', want: '' },
  ] as const)('label of $command on $platform is "$want"', ({ command, platform, want }) => expect(shortcutLabel(command, platform)).toBe(want))
})

describe('translateMenuLabels', () => {
  it('gives the 12 commands, the two menu titles and the platform items, with Help once for command and menu', () => {
    const labels = translateMenuLabels((text) => `[${text}]`)
    expect(Object.keys(labels).sort()).toEqual([...menuCommands, 'file', 'edit', 'hide', 'quit', 'cut', 'copy', 'paste', 'selectAll'].sort())
    expect(labels.help).toBe('[Справка]')
    expect(labels).not.toHaveProperty('helpMenu')
  })

  it('labels the whole bar in German, the clipboard, minimise and quit items too', async () => {
    await load_dictionary('de')
    const labels = translateMenuLabels((text) => translate('de', text))
    expect([labels.file, labels.edit, labels.cut, labels.copy, labels.paste, labels.selectAll, labels.hide, labels.quit]).toEqual([
      'Datei',
      'Bearbeiten',
      'Ausschneiden',
      'Kopieren',
      'Einfügen',
      'Alles auswählen',
      'Minimieren',
      'Beenden',
    ])
  })
})
