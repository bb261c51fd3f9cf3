// What the cloud dialogs take from the shell the page runs in, wherever the dialog host draws them: the
// codec that opens workspace files chosen to publish from (the desktop's keeps a file's key away from the
// page) and the vault's state word for the remember choice.
import { createContext, useContext } from 'react'
import type { WorkspaceCodec } from '../../engine/workspace/codec'
import type { VaultWatch } from './account/CloudPanel'

export interface CloudShell {
  codec?: Pick<WorkspaceCodec, 'decode' | 'probe'>
  vault: VaultWatch | null
}

const Context = createContext<CloudShell>({ vault: null })

export const CloudShellProvider = Context.Provider

export function useCloudShell(): CloudShell {
  return useContext(Context)
}
