// The menu commands as the native menu and the key listener read them from the command table: their
// enabled states, the labels sent to the menu, and their keyboard shortcuts (Command on macOS, Control
// elsewhere).
import { MENU_TITLES, STANDARD_ITEM_LABELS } from '../../generated/menuTable'
import { COMMAND_TABLE, commandRow, menuCommands, type CommandState, type MenuCommand, type Shortcut } from './commandTable'

export type MenuStates = Record<MenuCommand, boolean>

export function menuCommandStates(c: CommandState): MenuStates {
  return Object.fromEntries(COMMAND_TABLE.map((row) => [row.id, row.enabled(c)])) as MenuStates
}

/**
 * The labels for the native menu: the 12 commands, the File and Edit titles and the platform's own items
 * (the clipboard, minimise and quit), so the whole bar speaks the page's language. "help" names both the
 * command and the Help menu, whose title is the same source text, so the map carries it once and never
 * a separate "helpMenu".
 */
export function translateMenuLabels(translate: (text: string) => string): Record<string, string> {
  const labels: Record<string, string> = {}
  for (const row of COMMAND_TABLE) labels[row.id] = translate(row.label)
  for (const [key, text] of [...Object.entries(MENU_TITLES), ...Object.entries(STANDARD_ITEM_LABELS)]) labels[key] = translate(text)
  return labels
}

export function menuShortcut(command: MenuCommand, platform: string): Shortcut | undefined {
  const { shortcut } = commandRow(command)
  return platform === 'macos' ? shortcut.macos : shortcut.other
}

const shownKey = (key: string) => (key.length === 1 ? key.toUpperCase() : key)

export function shortcutLabel(command: MenuCommand, platform: string): string {
  const shortcut = menuShortcut(command, platform)
  if (!shortcut) return ''
  if (shortcut.bare) return shownKey(shortcut.key)
  if (platform === 'macos') return `${shortcut.shift ? '⇧' : ''}⌘${shownKey(shortcut.key)}`
  return `Ctrl+${shortcut.shift ? 'Shift+' : ''}${shownKey(shortcut.key)}`
}

export interface ShortcutEvent {
  key: string
  altKey: boolean
  ctrlKey: boolean
  metaKey: boolean
  shiftKey: boolean
}

export function matchShortcut(event: ShortcutEvent, platform: string): MenuCommand | undefined {
  if (event.altKey) return undefined
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key
  const mac = platform === 'macos'
  const primary = mac ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey
  const noModifier = !event.ctrlKey && !event.metaKey
  for (const command of menuCommands) {
    const shortcut = menuShortcut(command, platform)
    if (!shortcut || shortcut.key.toLowerCase() !== key.toLowerCase()) continue
    const holds = shortcut.bare ? noModifier && !event.shiftKey : primary && event.shiftKey === (shortcut.shift ?? false)
    if (holds) return command
  }
  if (!mac && primary && event.shiftKey && key === 'z') return 'redo'
  return undefined
}
