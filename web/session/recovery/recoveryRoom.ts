// The recovery room: the workspace controller as the panels and the commands reach it. The controller stays
// with the change pipeline and the rooms' core; this face gives its file and recovery actions, and answers its
// questions from the mirrored state, so a selector that asks them reads the store's state alone.
import type { ExportFile } from '../../engine/io/cargoCsv'
import { export_file } from '../files/exportOutcome'
import {
  controller_ready,
  controller_takes_edits,
  INITIAL_CONTROLLER_STATE,
  shown_status,
  type ControllerState,
  type WorkspaceController,
} from './recoveryController'

/** What the recovery room reads and asks of the store. */
export interface RecoveryCore {
  controller: WorkspaceController
  slice(key: 'recovery'): { state(): ControllerState }
}

export const recoveryRoom = {
  key: 'recovery' as const,
  initial: INITIAL_CONTROLLER_STATE,
  create: (core: RecoveryCore) => {
    const { controller } = core
    const shown = core.slice('recovery').state
    return {
      ready: () => controller_ready(shown()),
      can_edit: () => controller_takes_edits(shown()),
      /** The workspace is a file's: saved to it or opened from it. */
      has_file: () => shown().hasFile,
      shown_status: () => shown_status(shown()),
      /** The save panel, or a save over the bound file; nothing while the page holds no work. */
      save: () => controller.requestSave(false),
      save_as: () => controller.requestSave(true),
      /** Over a copy that could not be used and with nothing loaded: the file panel says why nothing is saved. */
      say_nothing_to_save: controller.sayNothingToSave,
      /** Saves with what the save panel was given. */
      submit_save: controller.save,
      save_for_leave: controller.saveForLeave,
      /** Picks a workspace file through the host's dialog, asking nothing about the work shown. */
      open_file: controller.open,
      open_descriptor: controller.openDescriptor,
      receive_file: controller.receiveFile,
      unlock: controller.unlock,
      start_fresh: controller.startFresh,
      lock: controller.lock,
      export_original: controller.exportOriginalRecovery,
      /** Opens the copy of a store that can be read but not written. */
      open_readable_copy: controller.openReadableCopy,
      /** Saves a finished file through the host's export dialog, with no notice of its own. */
      export_file: (file: ExportFile) => export_file(controller, file),
      dismiss_set_aside: controller.dismissSetAside,
      show_panel: controller.show,
      close_panel: controller.close,
      restore_snapshot: controller.restoreSnapshot,
      file_binding: controller.fileBinding,
      blocks_unload: controller.blocksUnload,
      clean: controller.clean,
      snapshot: controller.snapshot,
      content_text: controller.contentText,
      settled: controller.settled,
    }
  },
}
