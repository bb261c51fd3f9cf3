// The native menu follows the page: the commands' enabled states go to the shell once and then whenever one
// of them changes, the labels once and then on every change of the interface language.
import type { MenuState } from '../../host/contract/commandMap'
import type { DesktopShellPort, MenuPort } from './desktopPort'

const fingerprint = (states: MenuState) => Object.entries(states).map(([id, on]) => `${id}:${on ? 1 : 0}`).join(',')

/** Starts publishing; returns the stop. */
export function publishMenu(shell: Pick<DesktopShellPort, 'publishMenuState' | 'publishMenuLabels'>, menu: MenuPort, subscribe: (listener: () => void) => () => void): () => void {
  let last: string | null = null
  const states = () => {
    const now = menu.states()
    const print = fingerprint(now)
    if (print === last) return
    last = print
    shell.publishMenuState(now)
  }
  const labels = () => shell.publishMenuLabels(menu.labels())
  const stopStates = subscribe(states)
  const stopLabels = menu.watch_language(labels)
  states()
  labels()
  return () => {
    stopStates()
    stopLabels()
  }
}
