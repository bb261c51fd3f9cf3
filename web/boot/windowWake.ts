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
