// Re-reads the key and cloud statuses while the keychain holds a record the app could not delete yet,
// each time the window comes back to the front.
import { useEffect } from 'react'
import type { DesktopShell } from '../host/services/desktopShell'
import { refreshWhileStale } from '../host/services/refreshWhileStale'

function watchWake(onWake: () => void): () => void {
  const visible = () => {
    if (document.visibilityState === 'visible') onWake()
  }
  window.addEventListener('focus', onWake)
  document.addEventListener('visibilitychange', visible)
  return () => {
    window.removeEventListener('focus', onWake)
    document.removeEventListener('visibilitychange', visible)
  }
}

export function useStaleRefresh(shell: DesktopShell): void {
  useEffect(() => refreshWhileStale({ port: shell.ai, cloud: shell.cloud ?? null, watchWake, now: () => performance.now() }), [shell])
}
