// The room of the questions before work is given up: unsaved work for a close, a restart for an update or
// another file, and a recovery copy that waits for its password for an opened file.
import type { ReplaceCopyDialog, UnsavedChangesDialog } from './dialogs'
import type { FlowOutcome } from './fileFlows'
import { createLeaveQuestion } from './leaveQuestion'
import { createReplaceCopyQuestion } from './replaceCopyQuestion'
import { IDLE as NO_QUESTION } from './unsavedChanges'

/** What the questions read and ask of the store. */
export interface LeaveCore {
  controller: { clean(): boolean; saveForLeave(): Promise<FlowOutcome> }
  view: {
    open_dialog(dialog: UnsavedChangesDialog | ReplaceCopyDialog): void
    close_dialog_of(kind: 'unsaved-changes' | 'replace-copy'): void
    dialog_of(kind: 'unsaved-changes'): UnsavedChangesDialog | null
  }
}

export const leaveRoom = {
  key: 'leave' as const,
  create: ({ controller, view }: LeaveCore) => ({
    ...createLeaveQuestion({
      dirty: () => !controller.clean(),
      save: () => controller.saveForLeave(),
      question: () => view.dialog_of('unsaved-changes')?.question ?? NO_QUESTION,
      show: (question) => (question.phase === 'idle' ? view.close_dialog_of('unsaved-changes') : view.open_dialog({ kind: 'unsaved-changes', question })),
    }),
    ...createReplaceCopyQuestion(view),
  }),
}
