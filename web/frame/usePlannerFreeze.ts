// While an update close is granted the program is about to restart: nothing the user does may start
// a change, so the user's events are stopped before any of the page's handlers sees them.
import { useEffect } from 'react'

export const FROZEN_EVENTS = ['keydown', 'keyup', 'keypress', 'beforeinput', 'input', 'change', 'submit', 'click', 'dblclick', 'pointerdown', 'mousedown', 'drop', 'paste'] as const

export function usePlannerFreeze(frozen: boolean): void {
  useEffect(() => {
    if (!frozen) return
    const stop = (event: Event) => {
      event.stopImmediatePropagation()
      event.preventDefault()
    }
    for (const name of FROZEN_EVENTS) window.addEventListener(name, stop, true)
    return () => {
      for (const name of FROZEN_EVENTS) window.removeEventListener(name, stop, true)
    }
  }, [frozen])
}
