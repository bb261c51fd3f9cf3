// The 12 menu commands: their order, when each is enabled, their labels and their
// keyboard shortcuts (Command on macOS, Control elsewhere).
import { msg } from '../../engine/i18n/messages'

export const menuCommands = ['new', 'open', 'save', 'saveAs', 'exportPdf', 'undo', 'redo', 'settings', 'help', 'about', 'signIn', 'signOut'] as const
export type MenuCommand = (typeof menuCommands)[number]
export type MenuStates = Record<MenuCommand, boolean>

export interface MenuContext {
  ready: boolean
  busy: boolean
  locked: boolean
  hasPlan: boolean
  canUndo: boolean
  canRedo: boolean
  exporting: boolean
  cloudEnabled: boolean
  hasCloudSession: boolean
}

export function isMenuCommand(value: unknown): value is MenuCommand {
  return typeof value === 'string' && (menuCommands as readonly string[]).includes(value)
}

export function isMenuCommandEnabled(command: MenuCommand, c: MenuContext): boolean {
  const editable = c.ready && !c.busy && !c.locked
  switch (command) {
    case 'new':
    case 'save':
    case 'saveAs':
      return editable
    case 'open':
      return !c.busy
    case 'exportPdf':
      return editable && c.hasPlan && !c.exporting
    case 'undo':
      return editable && c.canUndo
    case 'redo':
      return editable && c.canRedo
    case 'settings':
    case 'help':
    case 'about':
      return true
    case 'signIn':
      return c.cloudEnabled && !c.hasCloudSession && !c.busy
    case 'signOut':
      return c.hasCloudSession && !c.busy
  }
}

export function menuCommandStates(c: MenuContext): MenuStates {
  return Object.fromEntries(menuCommands.map((command) => [command, isMenuCommandEnabled(command, c)])) as MenuStates
}

/** The states as "1" and "0" in command order: what tells a changed state apart. */
export function menuStatesFingerprint(states: MenuStates): string {
  return menuCommands.map((command) => (states[command] ? '1' : '0')).join('')
}

const LABELS: Readonly<Record<MenuCommand | 'file' | 'edit', string>> = {
  new: msg('Новый проект'),
  open: msg('Открыть…'),
  save: msg('Сохранить'),
  saveAs: msg('Сохранить как…'),
  exportPdf: msg('Экспорт PDF'),
  undo: msg('Отменить'),
  redo: msg('Повторить действие'),
  settings: msg('Настройки проекта'),
  help: msg('Справка'),
  about: msg('О программе'),
  signIn: msg('Войти'),
  signOut: msg('Выйти…'),
  file: msg('Файл'),
  edit: msg('Правка'),
}

/**
 * The 14 labels for the native menu. "help" names both the command and the Help menu, whose
 * title is the same source text, so the map carries it once and never a separate "helpMenu".
 */
export function translateMenuLabels(translate: (text: string) => string): Record<string, string> {
  const labels: Record<string, string> = {}
  for (const [key, text] of Object.entries(LABELS)) labels[key] = translate(text)
  labels.help = translate(LABELS.help)
  return labels
}

export interface Shortcut {
  key: string
  shift?: boolean
  bare?: boolean
}

const SHORTCUTS: Partial<Record<MenuCommand, Shortcut>> = {
  new: { key: 'n' },
  open: { key: 'o' },
  save: { key: 's' },
  saveAs: { key: 's', shift: true },
  exportPdf: { key: 'e', shift: true },
  undo: { key: 'z' },
  settings: { key: ',' },
  help: { key: 'F1', bare: true },
}

export function menuShortcut(command: MenuCommand, platform: string): Shortcut | undefined {
  if (command === 'redo') return platform === 'macos' ? { key: 'z', shift: true } : { key: 'y' }
  return SHORTCUTS[command]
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
