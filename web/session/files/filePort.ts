// The workspace controller's file port on the host's file commands: open, save and export.
import type { WorkspaceFilePort } from './fileFlows'
import { export_blob, pick_workspace_file, read_workspace_handle, workspace_file_name, write_workspace_file, type FileBridge } from './fileOperations'

export function workspaceFilePortOf(bridge: FileBridge): WorkspaceFilePort {
  return {
    pick: () => pick_workspace_file(bridge),
    read: (descriptor) => read_workspace_handle(bridge, { size: 0, modifiedAt: null, kind: 'stowra', ...descriptor }),
    write: (target, text, previous) => write_workspace_file(bridge, target, text, previous),
    fileName: workspace_file_name,
    exportBlob: (blob, name) => export_blob(bridge, blob, name),
  }
}
