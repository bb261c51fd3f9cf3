// The question before unloading the page where the host has no close handshake. The unsaved-changes
// question and the file panels are the dialog host's.
import { useEffect, type ReactNode } from 'react'
import { usePlannerStore } from '../kit/usePlanner'

export interface WorkspaceFilesProps {
  /** The host asks the page before closing: no page-level question before unloading then. */
  hostClose: boolean
  children?: ReactNode
}

export function WorkspaceFiles({ hostClose, children }: WorkspaceFilesProps) {
  const recovery = usePlannerStore().recovery

  useEffect(() => {
    if (hostClose) return
    const beforeUnload = (event: BeforeUnloadEvent) => {
      if (!recovery.blocks_unload()) return
      event.preventDefault()
      event.returnValue = ''
    }
    window.addEventListener('beforeunload', beforeUnload)
    return () => window.removeEventListener('beforeunload', beforeUnload)
  }, [recovery, hostClose])

  return <>{children}</>
}
