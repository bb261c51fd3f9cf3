// What the cloud modules need of the page's window, handed over by the boot
// (these layers never reach the window themselves): where the cloud's page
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

let page: CloudPage | null = null

export function attach_cloud_page(next: CloudPage | null): void {
  page = next
}

export function cloudPage(): CloudPage | null {
  return page
}

export function dispatch_cloud_event(event: Event): void {
  page?.events.dispatchEvent(event)
}
