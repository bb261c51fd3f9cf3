// The workspace files' question before unloading, mounted with what the desktop shell says about closing.
import type { ReactNode } from 'react'
import { WorkspaceFiles } from '../ui/files/WorkspaceFiles'
import type { DesktopShell } from '../host/services/desktopShell'

export function WorkspaceFilesMount({ shell, children }: { shell: DesktopShell; children: ReactNode }) {
  return <WorkspaceFiles hostClose={shell.capabilities.hostClose}>{children}</WorkspaceFiles>
}
