// The workspace file panels and shortcuts, mounted with what the desktop shell says about the host.
import type { ReactNode } from 'react'
import { WorkspaceFiles } from '../ui/files/WorkspaceFiles'
import type { DesktopShell } from '../host/services/desktopShell'

export function WorkspaceFilesMount({ shell, children }: { shell: DesktopShell; children: ReactNode }) {
  return (
    <WorkspaceFiles hostClose={shell.capabilities.hostClose} platform={shell.runtime.platform} keyConfigured={shell.ai.credential().configured}>
      {children}
    </WorkspaceFiles>
  )
}
