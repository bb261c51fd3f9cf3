// The desktop UI context: the runtime the page runs in, the interface flags its host's capabilities give,
// and what screens ask of the shell. Panels reach the host only through the store, so the actions, the
// cloud and the AI carried here are the store's intents and slices, never the shell's own ports.
import { createContext, useContext, useMemo, type ReactNode } from 'react'
import { uiCapabilities, webUiCapabilities, WEB_RUNTIME, type Runtime, type UiCapabilities } from '../../host/services/capabilities'
import type { DesktopShell } from '../../host/services/desktopShell'
import { NO_SHELL_ACTIONS, type ShellActions } from '../../session/store/shellActions'
import type { PlannerStore } from '../../session/store/store'
import { usePlannerStore } from './usePlanner'

export interface DesktopUi {
  runtime: Runtime
  capabilities: UiCapabilities
  actions: ShellActions
  cloud: PlannerStore['cloud'] | null
  ai: PlannerStore['aiKey'] | null
  /** Opens the question how to sign out of the cloud. */
  requestSignOut(): void
  /** True when the workspace may be replaced now: nothing unsaved, or saved or discarded on request. */
  confirmLeave(): Promise<boolean>
}

/** What a page without a shell sees. */
export const WEB_DESKTOP_UI: DesktopUi = Object.freeze({
  runtime: WEB_RUNTIME,
  capabilities: Object.freeze(webUiCapabilities(WEB_RUNTIME)),
  actions: NO_SHELL_ACTIONS,
  cloud: null,
  ai: null,
  requestSignOut: () => {},
  confirmLeave: () => Promise.resolve(true),
})

const Context = createContext<DesktopUi>(WEB_DESKTOP_UI)

export interface DesktopUiProviderProps {
  /** The shell the page runs in (only what it says of itself is read); null without one. */
  shell: Pick<DesktopShell, 'runtime' | 'capabilities'> | null
  requestSignOut(): void
  /** Given where the host asks before closing; without it nothing unsaved stands in the way. */
  confirmLeave?: () => Promise<boolean>
  children: ReactNode
}

export function DesktopUiProvider({ shell, requestSignOut, confirmLeave, children }: DesktopUiProviderProps) {
  const store = usePlannerStore()
  const value = useMemo<DesktopUi>(() => {
    if (!shell) return WEB_DESKTOP_UI
    return Object.freeze({
      runtime: shell.runtime,
      capabilities: Object.freeze(uiCapabilities(shell.capabilities)),
      actions: store.shell_actions,
      cloud: store.cloud,
      ai: store.aiKey,
      requestSignOut,
      confirmLeave: confirmLeave ?? WEB_DESKTOP_UI.confirmLeave,
    })
  }, [shell, store, requestSignOut, confirmLeave])
  return <Context.Provider value={value}>{children}</Context.Provider>
}

export function useDesktopUi(): DesktopUi {
  return useContext(Context)
}
