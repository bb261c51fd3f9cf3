// Ctrl+Z / Ctrl+Shift+Z (Cmd on macOS) outside text fields, selects, dialogs and editable content: undo
// and redo of the project; typed into a field they stay the field's own.
import { useEffect } from 'react'
import { usePlannerStore } from '../ui/kit/usePlanner'

export function is_text_target(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false
  if (target.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"], [role="dialog"], dialog')) return true
  return target instanceof HTMLElement && target.isContentEditable
}

export function useUndoShortcuts(): void {
  const store = usePlannerStore()
  useEffect(() => {
    const keydown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.altKey || !(event.ctrlKey || event.metaKey)) return
      if (event.key.toLowerCase() !== 'z' || is_text_target(event.target)) return
      event.preventDefault()
      void (event.shiftKey ? store.redo() : store.undo())
    }
    window.addEventListener('keydown', keydown)
    return () => window.removeEventListener('keydown', keydown)
  }, [store])
}
