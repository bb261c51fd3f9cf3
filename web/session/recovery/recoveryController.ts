// The workspace controller: the page-side owner of the recovery copy and the workspace file. It reads and
// restores the copy at start, commits a fresh copy 450 ms after the last change (or at once for an accepted
// edit), knows whether the workspace differs from the file last saved, unlocks an encrypted copy, and guards
// leaving the page. It is assembled from its state (controllerState), the commit chain (recoveryChain), the
// recovery copy's own operations (recoveryCopy) and the file flows bound to them (workspaceFileFlows); both host
// ports arrive with its dependencies.
import { content_text } from '../../engine/workspace/contentDigest'
import type { ExportResult } from '../files/fileOperations'
import type { WorkspaceFilePanel } from '../files/dialogs'
import { NOTHING_TO_SAVE } from '../files/fileFlows'
import { controller_takes_edits, createControllerState, createLeaveGuards, type ControllerDeps } from './controllerState'
import { createRecoveryChain } from './recoveryChain'
import { createRecoveryCopy } from './recoveryCopy'
import { createWorkspaceFileFlows } from './workspaceFileFlows'

export {
  controller_ready,
  controller_takes_edits,
  copy_written,
  DEFAULT_FILE_NAME,
  INITIAL_CONTROLLER_STATE,
  shown_status,
  type Bootstrap,
  type ControllerApp,
  type ControllerDeps,
  type ControllerState,
  type Original,
  type PendingCopy,
  type RecoveryState,
  type RecoveryStatus,
} from './controllerState'
export { AUTOSAVE_DELAY_MS, refused_while_saving, WAIT_FOR_SAVING, WORKSPACE_CHANGED } from './recoveryChain'
export { CHANGED_WHILE_LOCKING, ORIGINAL_EXPORT_NAME, RESTORED_FROM_RECOVERY, type ExportOutcome } from './recoveryCopy'

export type WorkspaceController = ReturnType<typeof createWorkspaceController>

export function createWorkspaceController(deps: ControllerDeps) {
  const cell = createControllerState(deps)
  const chain = createRecoveryChain(cell, deps)
  const copy = createRecoveryCopy(cell, chain, deps)
  const guards = createLeaveGuards(cell)
  const flows = createWorkspaceFileFlows({ cell, chain, deps, unlockRecovery: copy.unlock })
  const { memory, set } = cell

  return {
    getState: cell.state,
    subscribe: cell.subscribe,
    ready: () => cell.ready(),
    canEdit: () => controller_takes_edits(cell.state()),
    noteChange: chain.noteChange,
    /** Waits for every recovery commit asked for so far. */
    settled: chain.settled,
    bootstrap: copy.bootstrap,
    commitWorkspace: chain.commitWorkspace,
    restoreSnapshot: copy.restoreSnapshot,
    openReadableCopy: copy.openReadableCopy,
    /** The pending encrypted file or recovery copy, opened with its password. */
    unlock: flows.unlock,
    startFresh: copy.startFresh,
    lock: copy.lock,
    exportOriginalRecovery: copy.exportOriginalRecovery,
    dismissSetAside: () => set({ setAside: false }),
    /** The file panel: the one asked for, else "unlock" with a pending file and "manage" otherwise. */
    show: (panel?: WorkspaceFilePanel) => (panel ? set({ panel }) : flows.show()),
    close: flows.close,
    /** Asks to save; nothing while the page holds no work, which would only write an empty workspace over a file. */
    requestSave: (saveAs: boolean) => {
      if (cell.state().hasWork) flows.requestSave(saveAs)
    },
    /** The file panel's message when a save finds nothing loaded over a copy that could not be used. */
    sayNothingToSave: () => set({ error: NOTHING_TO_SAVE }),
    save: flows.save,
    saveForLeave: flows.saveForLeave,
    saveToNewFile: flows.saveToNewFile,
    open: flows.open,
    openDescriptor: flows.openDescriptor,
    receiveFile: flows.receiveFile,
    /** Saves a finished file through the host's export dialog; "unsupported" where the host has none. */
    exportBlob: (blob: Blob, name: string): Promise<ExportResult> =>
      deps.filePort ? deps.filePort.exportBlob(blob, name) : Promise.resolve({ status: 'error', error: { code: 'unsupported' } }),
    fileBinding: () => memory.fileBinding,
    blocksUnload: guards.blocksUnload,
    clean: guards.clean,
    /** The snapshot of the current workspace as a save would write it. */
    snapshot: () => cell.snapshotOf(),
    /** The content text of the current workspace, for tests and the benchmark. */
    contentText: () => content_text(cell.snapshotOf()),
  }
}
