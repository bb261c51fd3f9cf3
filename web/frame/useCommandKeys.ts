// The page's one key listener: a key press that is a command's shortcut runs that command from the
// command table, where the table's key scope lets it (or waits for a write under way); Escape closes what
// the table's Escape rule says. The editor's and the first-person view's own keys stay with them.
import { useEffect } from 'react'
import { close_on_escape, keyCommand, keyHeldByDialog } from '../session/commands/commandKeys'
import { dialog_key_command, dispatch_key_command } from '../session/commands/commandTable'
import { usePlannerStore } from '../ui/kit/usePlanner'

/**
 * Text fields, selects, dialogs and editable content keep their own undo keys. A field no longer in the page
 * keeps none: its dialog closed while the key was on its way (the page drew the closing the store had already
 * made as the key came in), so the key is the page's, and Ctrl+Z undoes the change that dialog saved.
 */
export function is_text_target(target: EventTarget | null): boolean {
  if (!(target instanceof Element) || !target.isConnected) return false
  if (target.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"], [role="dialog"], dialog')) return true
  return target instanceof HTMLElement && target.isContentEditable
}

const modalOpen = () => document.querySelector('dialog[open]') !== null

export function useCommandKeys(platform: string, desktop: boolean): void {
  const store = usePlannerStore()
  useEffect(() => {
    const keydown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') return close_on_escape(store)
      const place = { desktop, modalOpen: modalOpen(), textTarget: is_text_target(event.target), storingChange: store.getState().savingInProgress }
      // The key event's own time is when the key was pressed; it can reach the page much later.
      const press = { madeAt: event.timeStamp, gotAt: performance.now() }
      const command = keyCommand(event, platform, place)
      if (!command) {
        const held = keyHeldByDialog(event, platform, place)
        if (!held) return
        // The dialog's field keeps nothing of a key the page answers for.
        event.preventDefault()
        return dialog_key_command(store, held, modalOpen, press)
      }
      event.preventDefault()
      dispatch_key_command(store, command, modalOpen, press)
    }
    window.addEventListener('keydown', keydown)
    return () => window.removeEventListener('keydown', keydown)
  }, [store, platform, desktop])
}
