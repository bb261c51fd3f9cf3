// The native menu's side of the command table: publishes the commands' enabled states whenever one of
// them changes (and once on mount), and dispatches the commands chosen in the menu.
import { useEffect, useMemo, useRef } from 'react'
import { command_state_of } from '../session/commands/commandState'
import { dispatch_command } from '../session/commands/commandTable'
import { menuCommandStates, menuStatesFingerprint, menuStatesOf, type MenuStates } from '../session/commands/menuCommands'
import { usePlanner, usePlannerStore } from '../ui/kit/usePlanner'

export interface MenuCommandOptions {
  onStates?: (states: MenuStates) => void
}

export function useMenuCommands({ onStates }: MenuCommandOptions = {}) {
  const store = usePlannerStore()
  const fingerprint = usePlanner((s) => menuStatesFingerprint(menuCommandStates(command_state_of(s))))
  const states = useMemo(() => menuStatesOf(fingerprint), [fingerprint])
  const onStatesRef = useRef(onStates)
  onStatesRef.current = onStates
  useEffect(() => {
    onStatesRef.current?.(states)
  }, [states])
  const dispatch = useMemo(() => (command: string) => dispatch_command(store, command), [store])
  return { dispatch, states }
}
