// Which menu command a key press in the page runs. The page binds the shortcuts of "new",
// "open", "exportPdf", "settings" and "help"; save and save as belong to the workspace files,
// undo and redo to the planner's own keys.
import { matchShortcut, type MenuCommand, type ShortcutEvent } from '../host/services/menuCommands'

export const DESKTOP_PAGE_SHORTCUTS: readonly MenuCommand[] = ['new', 'open', 'exportPdf', 'settings', 'help']

export interface PageKeyEvent extends ShortcutEvent {
  defaultPrevented: boolean
}

/**
 * The command of a key press, or none. They work in text fields too (none of these keys edits
 * text), but not while a modal dialog is open: the page behind it is inert, and a new project or
 * another page under the dialog would change what the dialog was opened for.
 */
export function pageShortcut(event: PageKeyEvent, platform: string, allowed: ReadonlySet<MenuCommand>, modalOpen: boolean): MenuCommand | undefined {
  if (event.defaultPrevented || modalOpen) return undefined
  const command = matchShortcut(event, platform)
  return command && allowed.has(command) ? command : undefined
}
