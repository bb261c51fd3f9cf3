// The workspace file panels and shortcuts, mounted with what the desktop shell says about the host.
import type { ReactNode } from 'react'
import { WorkspaceFiles } from '../ui/files/WorkspaceFiles'
import type { DesktopShell } from '../host/services/desktopShell'
import { useKeyConfigured } from '../ui/ai/key/useKeyConfigured'

export function WorkspaceFilesMount({ shell, children }: { shell: DesktopShell; children: ReactNode }) {
  const configured = useKeyConfigured()
  return (
    <WorkspaceFiles hostClose={shell.capabilities.hostClose} keyConfigured={configured} codecCarriesKey={shell.codec.carriesKey === true}>
      {children}
    </WorkspaceFiles>
  )
}
