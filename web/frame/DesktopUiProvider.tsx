// The desktop UI context: the runtime, its interface flags and the shell's actions, for every screen.
import { createContext, useContext, useMemo, type ReactNode } from 'react'
import type { DesktopShell, DesktopShellActions } from '../host/services/desktopShell'
import { WEB_RUNTIME, uiCapabilities, webUiCapabilities, type Runtime, type UiCapabilities } from '../host/services/capabilities'

export interface DesktopUiValue {
  runtime: Runtime
  capabilities: UiCapabilities
  actions: Partial<DesktopShellActions>
  cloud?: DesktopShell['cloud']
  ai?: DesktopShell['ai']
  requestSignOut?: () => void
  confirmLeave?: () => Promise<boolean>
}

const WEB_DEFAULT: DesktopUiValue = Object.freeze({
  runtime: WEB_RUNTIME,
  capabilities: Object.freeze(webUiCapabilities(WEB_RUNTIME)),
  actions: Object.freeze({}),
})

const DesktopUiContext = createContext<DesktopUiValue>(WEB_DEFAULT)

export interface DesktopUiProviderProps {
  shell: DesktopShell | null
  requestSignOut?: () => void
  confirmLeave?: () => Promise<boolean>
  children: ReactNode
}

export function DesktopUiProvider({ shell, requestSignOut, confirmLeave, children }: DesktopUiProviderProps) {
  const value = useMemo<DesktopUiValue>(() => {
    if (!shell) return WEB_DEFAULT
    const optional = {
      ...(shell.cloud ? { cloud: shell.cloud } : {}),
      ...(requestSignOut ? { requestSignOut } : {}),
      ...(confirmLeave && shell.capabilities.hostClose ? { confirmLeave } : {}),
    }
    return { runtime: shell.runtime, capabilities: uiCapabilities(shell.capabilities), actions: shell.actions, ai: shell.ai, ...optional }
  }, [shell, requestSignOut, confirmLeave])
  return <DesktopUiContext.Provider value={value}>{children}</DesktopUiContext.Provider>
}

export function useDesktopUi(): DesktopUiValue {
  return useContext(DesktopUiContext)
}
