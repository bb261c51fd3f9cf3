// React access to the store: one context for the store, and selectors read through useSyncExternalStore, so a
// component re-renders only when the value it selected changes (typing in one field re-renders that field).
import { createContext, useContext, useSyncExternalStore, type ReactNode } from 'react'
import type { PlannerState, PlannerStore } from '../../session/store/store'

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
