// The workspace file mount on the desktop host: the file operations on the page's bridge.
import { useCallback, useMemo, type ReactNode } from 'react'
import { export_blob, type ExportResult } from '../planner/app/files/fileOperations'
import { workspaceFilePortOf } from '../planner/app/files/filePort'
import { WorkspaceFiles } from '../planner/app/files/WorkspaceFiles'
import type { DesktopShell } from './desktop_shell'
import { getDesktopBridge } from './install'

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
