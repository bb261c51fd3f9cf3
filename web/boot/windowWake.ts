// A listener for the moments the page comes back to the user: a window event (focus, online) or a change of
// the page's visibility. Returns the function that removes both.
export function onWindowWake(win: Window, windowEvent: 'focus' | 'online', listener: () => void): () => void {
  win.addEventListener(windowEvent, listener)
  win.document.addEventListener('visibilitychange', listener)
  return () => {
    win.removeEventListener(windowEvent, listener)
    win.document.removeEventListener('visibilitychange', listener)
  }
}

/** A listener for the window coming back to the front: it gains focus, or the page becomes visible. */
export function onWindowFront(win: Window, listener: () => void): () => void {
  const visible = () => {
    if (win.document.visibilityState === 'visible') listener()
  }
  win.addEventListener('focus', listener)
  win.document.addEventListener('visibilitychange', visible)
  return () => {
    win.removeEventListener('focus', listener)
    win.document.removeEventListener('visibilitychange', visible)
  }
}
