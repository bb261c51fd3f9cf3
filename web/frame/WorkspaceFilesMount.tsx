// The workspace file mount on the desktop host: the file operations on the page's bridge.
import { useCallback, useMemo, type ReactNode } from 'react'
import { export_blob, type ExportResult } from '../session/files/fileOperations'
import { workspaceFilePortOf } from '../session/files/filePort'
import { WorkspaceFiles } from '../ui/files/WorkspaceFiles'
import type { DesktopShell } from '../host/services/desktopShell'
import { getDesktopBridge } from '../host/bridge/install'

export function WorkspaceFilesMount({ shell, children }: { shell: DesktopShell; children: ReactNode }) {
  const bridge = getDesktopBridge()
  const port = useMemo(() => (bridge ? workspaceFilePortOf(bridge) : null), [bridge])
  const exportBlob = useCallback(
    (blob: Blob, name: string): Promise<ExportResult> => (bridge ? export_blob(bridge, blob, name) : Promise.resolve({ status: 'error', error: { code: 'unsupported' } })),
    [bridge],
  )
  return (
    <WorkspaceFiles port={port} exportBlob={exportBlob} hostClose={shell.capabilities.hostClose} platform={shell.runtime.platform} keyConfigured={shell.ai.status.configured}>
      {children}
    </WorkspaceFiles>
  )
}
