// The page's timers as the session rooms take them: a test passes its own, and fake timers drive them.

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown
  clearTimeout(handle: unknown): void
}
