// The workspace file duties of the page in one mount: the question before unloading where the host has no
// close handshake, and what the host says of keys, which the save panel reads through `useFileKeyHost`.
// The unsaved-changes question and the file panels are the dialog host's.
import { createContext, useContext, useEffect, useMemo, type ReactNode } from 'react'
import { usePlannerStore } from '../kit/usePlanner'

/** What the host says of keys, for the save panel's key choice. */
export interface FileKeyHost {
  keyConfigured: boolean
  codecCarriesKey: boolean
}

const KeyHostContext = createContext<FileKeyHost>({ keyConfigured: false, codecCarriesKey: false })

export function useFileKeyHost(): FileKeyHost {
  return useContext(KeyHostContext)
}

export interface WorkspaceFilesProps {
  /** The host asks the page before closing: no page-level question before unloading then. */
  hostClose: boolean
  keyConfigured?: boolean
  codecCarriesKey?: boolean
  children?: ReactNode
}

export function WorkspaceFiles({ hostClose, keyConfigured = false, codecCarriesKey = false, children }: WorkspaceFilesProps) {
  const controller = usePlannerStore().controller

  useEffect(() => {
    if (hostClose) return
    const beforeUnload = (event: BeforeUnloadEvent) => {
      if (!controller.blocksUnload()) return
      event.preventDefault()
      event.returnValue = ''
    }
    window.addEventListener('beforeunload', beforeUnload)
    return () => window.removeEventListener('beforeunload', beforeUnload)
  }, [controller, hostClose])

  const keyHost = useMemo(() => ({ keyConfigured, codecCarriesKey }), [keyConfigured, codecCarriesKey])
  return <KeyHostContext.Provider value={keyHost}>{children}</KeyHostContext.Provider>
}
