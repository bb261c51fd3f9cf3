// Publishes the menu states to the shell when they change, handles the page-side shortcuts
// and runs commands chosen in the native menu when they are enabled.
import { useCallback, useEffect, useMemo, useRef } from 'react'
import { isMenuCommand, menuCommandStates, menuStatesFingerprint, type MenuCommand, type MenuContext, type MenuStates } from '../host/services/menuCommands'
import { pageShortcut } from './pageShortcuts'

export interface MenuCommandOptions {
  platform: string
  rendererShortcuts: readonly MenuCommand[]
  context: MenuContext
  handlers: Partial<Record<MenuCommand, () => void>>
  onStates?: (states: MenuStates) => void
}

export function useMenuCommands({ platform, rendererShortcuts, context, handlers, onStates }: MenuCommandOptions) {
  const states = menuCommandStates(context)
  const fingerprint = menuStatesFingerprint(states)
  // The latest states and handlers, read when a command runs rather than when it was bound.
  const latest = useRef({ states, handlers })
  latest.current = { states, handlers }

  const onStatesRef = useRef(onStates)
  onStatesRef.current = onStates
  useEffect(() => {
    onStatesRef.current?.(latest.current.states)
  }, [fingerprint])

  const dispatch = useCallback((command: string) => {
    if (!isMenuCommand(command) || !latest.current.states[command]) return
    // After the current event has finished, so a key press or menu click is not handled twice.
    queueMicrotask(() => latest.current.handlers[command]?.())
  }, [])

  const shortcutKey = rendererShortcuts.join(' ')
  useEffect(() => {
    if (shortcutKey === '') return
    const allowed = new Set(shortcutKey.split(' ').filter(isMenuCommand))
    const onKeyDown = (event: KeyboardEvent) => {
      const command = pageShortcut(event, platform, allowed, document.querySelector('dialog[open]') !== null)
      if (!command) return
      event.preventDefault()
      dispatch(command)
    }
    window.addEventListener('keydown', onKeyDown)
    return () => window.removeEventListener('keydown', onKeyDown)
  }, [shortcutKey, platform, dispatch])

  // eslint-disable-next-line react-hooks/exhaustive-deps -- the states are new objects each render; their fingerprint says when they changed
  const stableStates = useMemo(() => states, [fingerprint])
  return { dispatch, states: stableStates }
}
