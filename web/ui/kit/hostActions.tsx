// What the planner asks of the desktop shell beyond the store: external links and the built-in manuals.
import { createContext, useContext } from 'react'
import type { OperationOutcome } from '../../host/services/outcomes'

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
