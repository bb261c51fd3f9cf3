// React access to the store: one context for the store, and selectors read through useSyncExternalStore, so a
// component re-renders only when the value it selected changes (typing in one field re-renders that field).
import { createContext, useContext, useEffect, useSyncExternalStore, type ReactNode } from 'react'
import type { PlannerState, PlannerStore } from './store'

const StoreContext = createContext<PlannerStore | null>(null)

export function PlannerProvider({ store, children }: { store: PlannerStore; children: ReactNode }) {
  return <StoreContext.Provider value={store}>{children}</StoreContext.Provider>
}

export function usePlannerStore(): PlannerStore {
  const store = useContext(StoreContext)
  if (!store) throw new Error('usePlanner needs a PlannerProvider.')
  return store
}

/** A value of the store's state; the selector must return a value that stays identical while unchanged. */
export function usePlanner<T>(selector: (state: PlannerState) => T): T {
  const store = usePlannerStore()
  const read = () => selector(store.getState())
  return useSyncExternalStore(store.subscribe, read, read)
}

/**
 * The window-level duties of the workspace controller: the question before the page unloads with unsaved
 * changes, and Ctrl+S (Cmd+S on macOS) asking to save, with Shift to save as.
 */
export function useWorkspaceController(platform: string): PlannerState['recovery'] {
  const store = usePlannerStore()
  const controller = store.controller
  useEffect(() => {
    const beforeUnload = (event: BeforeUnloadEvent) => {
      if (!controller.blocksUnload()) return
      event.preventDefault()
      event.returnValue = ''
    }
    const keydown = (event: KeyboardEvent) => {
      const command = platform === 'macos' ? event.metaKey : event.ctrlKey
      if (!command || event.altKey || event.key.toLowerCase() !== 's') return
      event.preventDefault()
      controller.requestSave(event.shiftKey)
    }
    window.addEventListener('beforeunload', beforeUnload)
    window.addEventListener('keydown', keydown)
    return () => {
      window.removeEventListener('beforeunload', beforeUnload)
      window.removeEventListener('keydown', keydown)
    }
  }, [controller, platform])
  return usePlanner((s) => s.recovery)
}
