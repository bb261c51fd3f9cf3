// The workspace file room's dialog kinds: the workspace controller's file panels (the file and its
// actions, the save question with its name and password, the password of an encrypted file to open), and
// the question before unsaved work is given up, which holds its own state while it is open, and the question
// before an opened file replaces a recovery copy that still waits for its password.
import type { GuardState } from './unsavedChanges'

export type WorkspaceFilePanel = 'manage' | 'save' | 'unlock'

/**
 * `asked`: the user asked for the panel (the top bar, the sidebar). While the recovery copy is blocked the
 * controller keeps its own file panel open, which is not drawn because the recovery notice carries its
 * choices; the panel the user asks for is.
 */
export type WorkspaceFileDialog = { kind: 'workspace-file'; panel: WorkspaceFilePanel; asked?: true }

export type UnsavedChangesQuestion = Exclude<GuardState, { phase: 'idle' }>

export type UnsavedChangesDialog = { kind: 'unsaved-changes'; question: UnsavedChangesQuestion }

/** `target`: the file that would take the waiting recovery copy's place. */
export type ReplaceCopyDialog = { kind: 'replace-copy'; target: string }
