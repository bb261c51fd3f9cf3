// The window's signals that pace automatic sync (see session/cloud/syncRhythm): the browser coming back
// online and the page being shown or hidden.
import type { SyncSignals } from '../session/cloud/syncRhythm'
import { onWindowWake } from './windowWake'

export function windowSyncSignals(win: Window): SyncSignals {
  return {
    visible: () => win.document.visibilityState === 'visible',
    onWake: (listener) => onWindowWake(win, 'online', listener),
  }
}
