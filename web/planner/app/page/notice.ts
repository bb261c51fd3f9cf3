// The one transient notice at the bottom of the window: a new text replaces the shown one, and it goes
// 4,200 ms after its text last changed. Setting the same text again keeps the shown notice and its
// deadline, so a repeated message does not stay on screen longer than a fresh one.
export const NOTICE_LIFETIME_MS = 4_200

export interface NoticeEntry {
  text: string
  params?: Record<string, string | number>
  /** Monotonic time, in ms, when this text was set. */
  setAt: number
}

const sameText = (a: NoticeEntry, text: string, params?: Record<string, string | number>) =>
  a.text === text && JSON.stringify(a.params ?? null) === JSON.stringify(params ?? null)

/** The notice after `text` is set at `now`; the very same object when nothing changed. */
export function notice_set(shown: NoticeEntry | null, text: string, params: Record<string, string | number> | undefined, now: number): NoticeEntry {
  if (shown && sameText(shown, text, params)) return shown
  return params ? { text, params, setAt: now } : { text, setAt: now }
}

/** When the notice goes, in the clock of `setAt`. */
export function notice_deadline(shown: NoticeEntry): number {
  return shown.setAt + NOTICE_LIFETIME_MS
}

/** The notice still shown at `now`: null once its deadline has passed. */
export function notice_at(shown: NoticeEntry | null, now: number): NoticeEntry | null {
  return shown && now < notice_deadline(shown) ? shown : null
}
