// A workspace file handed over from outside (a double click, a launch argument, a second launch) replaces
// the workspace only once the unsaved-changes question agrees, and never while an update is being applied:
// neither when the file arrives nor when the question is answered.
import type { FileDescriptor } from '../../host/contract/hostTypes'
import type { LeaveAnswer } from '../files/leaveQuestion'

export interface HostFileDeps {
  updateApplying(): boolean
  confirmLeave(target: string): Promise<Pick<LeaveAnswer, 'decision'>>
  openDescriptor(descriptor: FileDescriptor): Promise<unknown>
}

/** True when the file was handed to the workspace controller. */
export async function openHostFile(descriptor: FileDescriptor, deps: HostFileDeps): Promise<boolean> {
  if (deps.updateApplying()) return false
  const answer = await deps.confirmLeave(descriptor.displayName)
  if (answer.decision !== 'proceed' || deps.updateApplying()) return false
  void deps.openDescriptor(descriptor)
  return true
}
