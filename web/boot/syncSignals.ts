// The window's signals that pace automatic sync (see session/cloud/syncRhythm): the browser coming back
// online and the page being shown or hidden.
import type { SyncSignals } from '../session/cloud/syncRhythm'

export function windowSyncSignals(win: Window): SyncSignals {
  return {
    visible: () => win.document.visibilityState === 'visible',
    onWake(listener) {
      win.addEventListener('online', listener)
      win.document.addEventListener('visibilitychange', listener)
      return () => {
        win.removeEventListener('online', listener)
        win.document.removeEventListener('visibilitychange', listener)
      }
    },
  }
}
