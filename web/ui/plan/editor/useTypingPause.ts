// Whether the user is typing in the position fields: true from a keystroke (or a press into a field)
// until the keys pause, or until something other than typing changes the draft.

import { useCallback, useEffect, useRef, useState } from 'react'

/** How long the keys must rest before the draft's preview and checks follow them. */
export const TYPING_PAUSE_MS = 350

export function useTypingPause() {
  const [typing, setTyping] = useState(false)
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined)

  const settle = useCallback(() => {
    clearTimeout(timer.current)
    timer.current = undefined
    setTyping(false)
  }, [])

  /** A keystroke (or a press into a field); true when it begins the typing, false when the typing goes on. */
  const typed = useCallback((): boolean => {
    const begins = timer.current === undefined
    clearTimeout(timer.current)
    timer.current = setTimeout(settle, TYPING_PAUSE_MS)
    setTyping(true)
    return begins
  }, [settle])

  useEffect(() => () => clearTimeout(timer.current), [])

  return { typing, typed, settle }
}
