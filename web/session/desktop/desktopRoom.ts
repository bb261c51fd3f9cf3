// The desktop room: the one place the shell's events land. Installed once at start-up with the shell, it
// answers close requests, opens the files handed over from outside, runs the native menu's commands and
// keeps the menu's states and labels current, and re-reads stale key and cloud statuses when the window
// comes back. Never installed (a page without the desktop shell), it does nothing.
import type { FileDescriptor } from '../../host/contract/hostTypes'
import type { RefusedFile } from '../../host/services/fileOpened'
import { errorMessage } from '../../host/services/errorMessage'
import { refreshWhileStale } from '../../host/services/refreshWhileStale'
import { msg } from '../../engine/i18n/messages'
import type { LeaveAnswer } from '../files/leaveQuestion'
import type { LeaveReason } from '../files/unsavedChanges'
import { decideHostClose, hostCloseFailed, type HostCloseDeps } from './closeDecision'
import type { DesktopParts } from './desktopPort'
import { publishMenu } from './menuPublisher'
import { openHostFile } from './openedFile'

// A file handed over from outside (a double click, a launch argument) that could not be opened.
export const FILE_NOT_OPENED = msg('Файл «{p0}» не открыт. {p1}')

/** What the desktop room reads and asks of the store. */
export interface DesktopCore {
  deps: { translate(text: string): string }
  state(): { updates: { applying: boolean }; savingInProgress: boolean; recovery: { busy: boolean } }
  subscribe(listener: () => void): () => void
  notify(text: string, params?: Record<string, string | number>): void
  room(key: 'leave'): { confirm_leave(reason: LeaveReason, target?: string | null): Promise<LeaveAnswer> }
  room(key: 'assistant'): { reply_pending(): boolean }
  room(key: 'updates'): { set_applying(applying: boolean): void }
  room(key: 'calculation'): { stop_runs(): void }
  room(key: 'recovery'): { clean(): boolean; can_edit(): boolean; open_descriptor(descriptor: FileDescriptor): Promise<unknown> }
}

function createDesktop(core: DesktopCore) {
  const recovery = () => core.room('recovery')
  const applying = () => core.state().updates.applying
  const closeDeps: HostCloseDeps = {
    updateApplying: applying,
    setUpdateApplying: (next) => core.room('updates').set_applying(next),
    committing: () => core.state().savingInProgress,
    aiReplyPending: () => core.room('assistant').reply_pending(),
    controllerBusy: () => core.state().recovery.busy,
    controllerCanEdit: () => recovery().can_edit(),
    confirmLeave: (reason) => core.room('leave').confirm_leave(reason),
    stopCalculations: () => core.room('calculation').stop_runs(),
    notify: (text) => core.notify(text),
  }

  const open_file = (descriptor: FileDescriptor) =>
    openHostFile(descriptor, {
      updateApplying: applying,
      confirmLeave: (target) => core.room('leave').confirm_leave('file-association', target),
      openDescriptor: (d) => recovery().open_descriptor(d),
    })

  const refuse_file = (file: RefusedFile) => core.notify(FILE_NOT_OPENED, { p0: file.name, p1: core.deps.translate(errorMessage(file.code, file)) })

  let installed = false

  /** Starts hearing the shell; returns the stop (the fatal screen answers the closes after it). */
  function install({ shell, menu, watch_wake, now }: DesktopParts): () => void {
    if (installed) throw new Error('The desktop room is installed once.')
    installed = true
    const stops: (() => void)[] = []
    if (shell.capabilities.hostClose) {
      const stop = shell.listenForCloseRequests({
        closesWithoutLoss: () => recovery().clean(),
        onHostClose: (request) => decideHostClose(request, closeDeps),
        onHostCloseFailed: (request) => hostCloseFailed(request, closeDeps),
        confirmLeave: () => false,
      })
      stops.push(() => void stop())
    }
    stops.push(shell.listenForOpenedFiles((descriptor) => void open_file(descriptor), refuse_file))
    // The program is about to restart while an update is being applied: a command chosen meanwhile is dropped.
    stops.push(shell.onMenuCommand((action) => (applying() ? undefined : menu.dispatch(action))))
    stops.push(publishMenu(shell, menu, core.subscribe))
    stops.push(refreshWhileStale({ port: shell.ai, cloud: shell.cloud ?? null, watchWake: watch_wake, now }))
    return () => {
      for (const stop of stops.splice(0)) stop()
    }
  }

  return { install }
}

export const desktopRoom = {
  key: 'desktop' as const,
  create: (core: DesktopCore) => createDesktop(core),
}
