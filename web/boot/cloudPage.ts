// The cloud modules' view of this window (see host/services/cloud/cloudPage).
import type { CloudPage } from '../host/services/cloud/cloudPage'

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
    onWake(listener) {
      win.addEventListener('focus', listener)
      win.document.addEventListener('visibilitychange', listener)
      return () => {
        win.removeEventListener('focus', listener)
        win.document.removeEventListener('visibilitychange', listener)
      }
    },
    onStorage(listener) {
      const onStorage = (event: StorageEvent) => listener(event.key, event.newValue)
      win.addEventListener('storage', onStorage)
      return () => win.removeEventListener('storage', onStorage)
    },
  }
}
