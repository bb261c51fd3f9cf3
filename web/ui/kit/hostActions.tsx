// What the planner asks of the desktop shell beyond the store: external links and the built-in manuals.
import { createContext, useCallback, useContext } from 'react'
import { errorMessage } from '../../host/services/errorMessage'
import type { OperationOutcome } from '../../host/services/outcomes'
import { usePlannerStore } from './usePlanner'

export interface HostActions {
  openExternal(link: string): Promise<OperationOutcome>
  saveManualPdf(language: string): Promise<OperationOutcome>
}

const UNAVAILABLE: OperationOutcome = { status: 'error', code: 'unsupported' }

export const NO_HOST_ACTIONS: HostActions = Object.freeze({
  openExternal: () => Promise.resolve(UNAVAILABLE),
  saveManualPdf: () => Promise.resolve(UNAVAILABLE),
})

const HostActionsContext = createContext<HostActions>(NO_HOST_ACTIONS)

export const HostActionsProvider = HostActionsContext.Provider

export function useHostActions(): HostActions {
  return useContext(HostActionsContext)
}

/** Opens a link outside the program; a refusal is shown as the page's notice. */
export function useOpenExternal(): (url: string) => void {
  const actions = useHostActions()
  const store = usePlannerStore()
  return useCallback(
    (url: string) => {
      void actions.openExternal(url).then((outcome) => {
        if (outcome.status === 'error') store.notify(errorMessage(outcome.code))
      })
    },
    [actions, store],
  )
}
