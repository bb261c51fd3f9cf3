// The app updates as store state: the update controller's status, whether a finished check found nothing,
// the last install error and whether an install call runs, with the one intent the panel's buttons call.
// A failed update leaves the program running, so an error status also lets the planner take edits again.
import type { UpdateButtonId } from '../../host/services/updatePanel'
import type { InstallResult, UpdateState, UpdateStatus, UpdatesController } from '../../host/services/updates'

export interface UpdatesState {
  /** The controller's current status; null where the page has no update controller. */
  status: UpdateStatus | null
  /** The last check ended in "idle": nothing newer was found. */
  checked: boolean
  /** The code of the last install call's failure. */
  installError: string | null
  installing: boolean
  /** The user approved closing the program for an update: nothing can be changed until it goes or the update fails. */
  applying: boolean
}

export const INITIAL_UPDATES: UpdatesState = { status: null, checked: false, installError: null, installing: false, applying: false }

export interface UpdatesHost {
  /** The updates' slice of the store, read afresh and replaced as a whole. */
  state(): UpdatesState
  publish(state: UpdatesState): void
  controller: UpdatesController | null
}

const CLEARS_CHECKED: readonly UpdateState[] = ['checking', 'downloading', 'ready', 'error']

function outcomeErrorCode(result: InstallResult): string | null {
  if (result.status !== 'error') return null
  return typeof result.code === 'string' ? result.code : 'internal'
}

export function createUpdates({ state, publish, controller }: UpdatesHost) {
  const set = (patch: Partial<UpdatesState>) => publish({ ...state(), ...patch })

  function take(next: UpdateStatus): void {
    const before = state().status?.state ?? null
    const checked = before === 'checking' && next.state === 'idle' ? true : CLEARS_CHECKED.includes(next.state) ? false : state().checked
    set({ status: next, installError: null, checked, ...(next.state === 'error' ? { applying: false } : {}) })
  }

  if (controller) {
    set({ status: controller.current() })
    controller.subscribe(take)
  }

  return {
    /** Marks the program as closing for an update, or as running on when the close failed. */
    set_applying: (applying: boolean) => set({ applying }),
    /** A button of the update section: "check" and "cancel" ask the host (the new status arrives by itself), "install" asks for the restart. */
    async act(button: UpdateButtonId): Promise<void> {
      if (!controller) return
      set({ installError: null })
      if (button === 'check' || button === 'cancel') {
        await (button === 'check' ? controller.check() : controller.cancel()).catch(() => {})
        return
      }
      set({ installing: true })
      let installError: string | null
      try {
        installError = outcomeErrorCode(await controller.install())
      } catch {
        installError = 'internal'
      }
      set({ installError, installing: false })
    },
  }
}
