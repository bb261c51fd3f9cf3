// The desktop UI context: the runtime the page runs in and the program's version, the interface flags its host's capabilities give,
// and what screens ask of the shell. Panels reach the host only through the store, so the actions carried
// here are the store's intents, never the shell's own ports.
import { createContext, useContext, useMemo, type ReactNode } from 'react'
import { uiCapabilities, webUiCapabilities, WEB_RUNTIME, type Runtime, type UiCapabilities } from '../../host/services/capabilities'
import type { DesktopShell } from '../../host/services/desktopShell'
import type { WorkspaceCodec } from '../../engine/workspace/codec'
import { NO_SHELL_INTENTS, type ShellIntents } from '../../session/store/shellActions'
import { usePlannerStore } from './usePlanner'

export interface DesktopUi {
  runtime: Runtime
  capabilities: UiCapabilities
  actions: ShellIntents
  /** The codec that opens workspace files chosen to publish from (the desktop's keeps a file's key away from the page) and says whether it writes a key into a file. */
  codec?: Pick<WorkspaceCodec, 'decode' | 'probe' | 'carriesKey'>
  /** The program's version, as its shell reports it; absent without a shell. */
  version?: string
}

/** What a page without a shell sees. */
export const WEB_DESKTOP_UI: DesktopUi = Object.freeze({
  runtime: WEB_RUNTIME,
  capabilities: Object.freeze(webUiCapabilities(WEB_RUNTIME)),
  actions: NO_SHELL_INTENTS,
})

const Context = createContext<DesktopUi>(WEB_DESKTOP_UI)

export interface DesktopUiProviderProps {
  /** The shell the page runs in (only what it says of itself is read); null without one. */
  shell: (Pick<DesktopShell, 'runtime' | 'capabilities'> & Partial<Pick<DesktopShell, 'codec' | 'app'>>) | null
  children: ReactNode
}

export function DesktopUiProvider({ shell, children }: DesktopUiProviderProps) {
  const store = usePlannerStore()
  const value = useMemo<DesktopUi>(() => {
    if (!shell) return WEB_DESKTOP_UI
    return Object.freeze({
      runtime: shell.runtime,
      capabilities: Object.freeze(uiCapabilities(shell.capabilities)),
      actions: store.shell_actions,
      ...(shell.codec ? { codec: shell.codec } : {}),
      ...(shell.app ? { version: shell.app.version } : {}),
    })
  }, [shell, store])
  return <Context.Provider value={value}>{children}</Context.Provider>
}

export function useDesktopUi(): DesktopUi {
  return useContext(Context)
}
