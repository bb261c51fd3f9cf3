// What the desktop room needs of the desktop shell, and what the start-up hands it with the shell: the
// command table's side of the native menu (which stands above the store) and the window's wake.
import type { FileDescriptor, PlatformCapabilities } from '../../host/contract/hostTypes'
import type { MenuState, Unsubscribe } from '../../host/contract/commandMap'
import type { CloseRequestHandlers } from '../../host/services/closeRequests'
import type { RefusedFile } from '../../host/services/fileOpened'
import type { RefreshWhileStaleParts, StaleCloudSession } from '../../host/services/refreshWhileStale'

export interface DesktopShellPort {
  capabilities: Pick<PlatformCapabilities, 'hostClose'>
  onMenuCommand(handler: (action: string) => void): () => void
  publishMenuState(states: MenuState): void
  publishMenuLabels(labels: Record<string, string>): void
  listenForCloseRequests(handlers: CloseRequestHandlers): Unsubscribe
  listenForOpenedFiles(open: (descriptor: FileDescriptor) => void, refused: (file: RefusedFile) => void): () => void
  ai: RefreshWhileStaleParts['port']
  cloud?: StaleCloudSession
}

/** The command table as the native menu uses it, read from the assembled store. */
export interface MenuPort {
  /** The commands' enabled states now. */
  states(): MenuState
  /** The menu's labels in the interface language now. */
  labels(): Record<string, string>
  /** Runs a chosen command when it is one of the table's and enabled. */
  dispatch(command: string): void
  /** Calls back on every change of the interface language; returns the stop. */
  watch_language(listener: () => void): () => void
}

export interface DesktopParts {
  shell: DesktopShellPort
  menu: MenuPort
  /** Calls back when the window comes back to the front; returns the stop. */
  watch_wake: RefreshWhileStaleParts['watchWake']
  now(): number
}
