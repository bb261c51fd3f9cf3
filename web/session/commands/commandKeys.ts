// What a key press in the page does: the command whose shortcut it is, where that command's shortcut
// works (the table's key scope), and what Escape closes.
import type { PlannerStore } from '../store/store'
import { commandRow, type MenuCommand } from './commandTable'
import { matchShortcut, type ShortcutEvent } from './menuCommands'

export interface PageKeyEvent extends ShortcutEvent {
  defaultPrevented: boolean
}

/** Where the key was pressed. */
export interface KeyPlace {
  /** The page runs in the desktop shell, whose menu names these shortcuts. */
  desktop: boolean
  /** A modal dialog is open. */
  modalOpen: boolean
  /** The key went to a text field, a select, a dialog or editable content. */
  textTarget: boolean
  /** A change is being stored: a dialog's own, once submitted, among them. */
  storingChange?: boolean
}

// The planner's undo keys take Control or Command on every platform, as they always have.
function undoByEitherModifier(event: PageKeyEvent): MenuCommand | undefined {
  if (event.altKey || !(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 'z') return undefined
  return event.shiftKey ? 'redo' : 'undo'
}

/** The command a key press runs, or none. */
export function keyCommand(event: PageKeyEvent, platform: string, place: KeyPlace): MenuCommand | undefined {
  const command = matchShortcut(event, platform) ?? undoByEitherModifier(event)
  if (!command) return undefined
  switch (commandRow(command).keys) {
    case 'page':
      return place.desktop && !event.defaultPrevented && !place.modalOpen ? command : undefined
    case 'anywhere':
      return command
    case 'outsideText':
      return !event.defaultPrevented && !place.textTarget ? command : undefined
  }
}

/**
 * A shortcut pressed under a modal dialog that the dialog keeps from the page: a page shortcut in the
 * desktop shell; and undo or redo in the dialog's field while a change is being stored, which is the
 * dialog's own change submitted a moment before (Return and Ctrl+Z at once): the field's text is gone with
 * it, so the key is the page's undo of that change, once it is stored and the dialog has closed.
 */
export function keyHeldByDialog(event: PageKeyEvent, platform: string, place: KeyPlace): MenuCommand | undefined {
  if (!place.modalOpen || event.defaultPrevented) return undefined
  const command = matchShortcut(event, platform) ?? undoByEitherModifier(event)
  if (!command) return undefined
  switch (commandRow(command).keys) {
    case 'page':
      return place.desktop ? command : undefined
    case 'outsideText':
      return place.storingChange === true ? command : undefined
    case 'anywhere':
      return undefined
  }
}

/**
 * Escape closes the application popover. With the 3D editor closed (the editor's Escape is its own: it
 * cancels a draft, then closes the editor) it also closes the export menu and, on the planner page, clears
 * the selection. A modal dialog closes itself on its own cancel.
 */
export function close_on_escape(store: PlannerStore): void {
  const { view, preferences } = store.getState()
  if (view.dialog?.kind === 'about') store.close_dialog()
  if (preferences.editorOpen) return
  if (view.exportMenuOpen) store.set_export_menu_open(false)
  if ((preferences.page ?? 'planner') === 'planner' && (view.selection !== null || view.selectedRow !== null)) store.clear_selection()
}
