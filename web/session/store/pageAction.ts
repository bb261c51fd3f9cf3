// An action a mounted part of the page carries out for the store's callers (the native menu, a
// shortcut): the part registers it while it is shown, and a call while none is registered does nothing.
export function pageAction() {
  let current: (() => void) | null = null
  return {
    /** Registers `run`; the returned function removes it again. */
    provide(run: () => void): () => void {
      current = run
      return () => {
        if (current === run) current = null
      }
    },
    run: (): void => current?.(),
  }
}
