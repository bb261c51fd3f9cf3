// Opening a link outside the program, through the store's shell actions; a refusal is the page's notice.
import { useCallback } from 'react'
import { errorMessage } from '../../host/services/errorMessage'
import { usePlannerStore } from './usePlanner'

export function useOpenExternal(): (url: string) => void {
  const store = usePlannerStore()
  return useCallback(
    (url: string) => {
      void store.shell_actions.open_external(url).then((outcome) => {
        if (outcome.status === 'error') store.notify(errorMessage(outcome.code))
      })
    },
    [store],
  )
}
