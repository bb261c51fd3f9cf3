// The desktop UI context for the page under the shell: its sign-out question is the menu's "Sign out…",
// and where the host asks before closing, the question before a workspace is replaced is the
// unsaved-changes guard's "open" question, held to "proceed" with no update applied before or after.
import { useCallback, type ReactNode } from 'react'
import type { DesktopShell } from '../host/services/desktopShell'
import { run_command } from '../session/commands/commandTable'
import { DesktopUiProvider } from '../ui/kit/desktopUi'
import { usePlannerStore } from '../ui/kit/usePlanner'

export function DesktopUiMount({ shell, children }: { shell: DesktopShell; children: ReactNode }) {
  const store = usePlannerStore()
  const requestSignOut = useCallback(() => run_command(store, 'signOut'), [store])
  const confirmLeave = useCallback(async () => {
    if (store.getState().updateApplying) return false
    const answer = await store.leave.confirm_leave('open')
    return answer.decision === 'proceed' && !store.getState().updateApplying
  }, [store])
  return (
    <DesktopUiProvider shell={shell} requestSignOut={requestSignOut} {...(shell.capabilities.hostClose ? { confirmLeave } : {})}>
      {children}
    </DesktopUiProvider>
  )
}
