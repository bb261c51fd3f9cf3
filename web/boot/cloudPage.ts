// The cloud modules' view of this window (see host/services/cloud/cloudPage).
import type { CloudPage } from '../host/services/cloud/cloudPage'
import { onWindowWake } from './windowWake'

export function windowCloudPage(win: Window): CloudPage {
  let storage: Storage | null
  try {
    storage = win.localStorage
  } catch {
    storage = null
  }
  return {
    events: win,
    storage,
    hidden: () => win.document.visibilityState === 'hidden',
    onWake: (listener) => onWindowWake(win, 'focus', listener),
    onStorage(listener) {
      const onStorage = (event: StorageEvent) => listener(event.key, event.newValue)
      win.addEventListener('storage', onStorage)
      return () => win.removeEventListener('storage', onStorage)
    },
  }
}
