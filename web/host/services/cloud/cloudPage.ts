// What the cloud modules need of the page's window, handed over by the boot with
// the cloud connection (these layers never reach the window themselves): where the cloud's page
// events go, the local storage other pages hear changes of, and the page's
// focus, visibility and storage notices. Without a page they stay quiet.

export interface CloudPage {
  /** The window: the cloud's notices are dispatched on it. */
  events: EventTarget
  storage: { setItem(key: string, value: string): void } | null
  hidden(): boolean
  /** Window focus and visibility changes; returns the stop. */
  onWake(listener: () => void): () => void
  /** Local storage changed by another page of this origin; returns the stop. */
  onStorage(listener: (key: string | null, value: string | null) => void): () => void
}
