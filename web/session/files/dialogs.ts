// The workspace file room's dialog kind: the workspace controller's file panels (the file and its
// actions, the save question with its name and password, the password of an encrypted file to open).
export type WorkspaceFilePanel = 'manage' | 'save' | 'unlock'

export type WorkspaceFileDialog = { kind: 'workspace-file'; panel: WorkspaceFilePanel }
