// The room of the one question before unsaved work is given up: a close, a restart for an update, another file.
import type { UnsavedChangesDialog } from './dialogs'
import type { FlowOutcome } from './fileFlows'
import { createLeaveQuestion } from './leaveQuestion'
import { IDLE as NO_QUESTION } from './unsavedChanges'

/** What the question reads and asks of the store. */
export interface LeaveCore {
  controller: { clean(): boolean; saveForLeave(): Promise<FlowOutcome> }
  view: {
    open_dialog(dialog: UnsavedChangesDialog): void
    close_dialog_of(kind: 'unsaved-changes'): void
    dialog_of(kind: 'unsaved-changes'): UnsavedChangesDialog | null
  }
}

export const leaveRoom = {
  key: 'leave' as const,
  create: ({ controller, view }: LeaveCore) =>
    createLeaveQuestion({
      dirty: () => !controller.clean(),
      save: () => controller.saveForLeave(),
      question: () => view.dialog_of('unsaved-changes')?.question ?? NO_QUESTION,
      show: (question) => (question.phase === 'idle' ? view.close_dialog_of('unsaved-changes') : view.open_dialog({ kind: 'unsaved-changes', question })),
    }),
}
