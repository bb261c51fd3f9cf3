// The application's answer to the host's close request. A close for an update restarts the program,
// so it is refused while anything is still being written, and once granted the planner holds still
// (updateApplying) until the program goes or the update fails.
import type { CloseDecision, CloseRequest } from '../../host/services/closeRequests'
import { msg } from '../../engine/i18n/messages'
import type { LeaveAnswer } from '../files/leaveQuestion'

export const UPDATE_FAILED = msg('Не удалось обновить приложение. Ничего не изменено.')

export interface HostCloseDeps {
  updateApplying(): boolean
  setUpdateApplying(applying: boolean): void
  /** A workspace change is being committed. */
  committing(): boolean
  /** A personal AI reply is awaited. */
  aiReplyPending(): boolean
  controllerBusy(): boolean
  controllerCanEdit(): boolean
  /** The unsaved-changes guard. */
  confirmLeave(reason: 'restart' | 'close'): Promise<LeaveAnswer>
  /** Stops a running packing calculation and its animations. */
  stopCalculations(): void
  notify(text: string): void
}

export async function decideHostClose(request: CloseRequest, deps: HostCloseDeps): Promise<CloseDecision> {
  const update = request.reason === 'update'
  const writing = () => deps.committing() || deps.aiReplyPending()
  const controllerHeld = () => deps.controllerBusy() || !deps.controllerCanEdit()
  if (deps.updateApplying() || (update && (writing() || controllerHeld()))) return 'cancel'
  const answer = await deps.confirmLeave(update ? 'restart' : 'close')
  const decision: CloseDecision = answer.decision === 'cancel' ? 'cancel' : answer.saved && !answer.discarded ? 'save' : 'discard'
  if (!update || decision === 'cancel') return decision
  // The question took its time: what was true before it may no longer be.
  if (writing() || (decision !== 'save' && controllerHeld())) return 'cancel'
  deps.setUpdateApplying(true)
  deps.stopCalculations()
  return decision
}

/** The host refused the answer: an update that was to follow is off, and the planner works again. */
export function hostCloseFailed(request: CloseRequest, deps: Pick<HostCloseDeps, 'setUpdateApplying' | 'notify'>): void {
  if (request.reason !== 'update') return
  deps.setUpdateApplying(false)
  deps.notify(UPDATE_FAILED)
}
