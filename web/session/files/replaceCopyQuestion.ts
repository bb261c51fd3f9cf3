// The question before an opened file takes the place of a recovery copy that still waits for its password.
// The open waits for the answer; a second question answers the first one "no", so no open is left waiting.
import type { ReplaceCopyDialog } from './dialogs'

export interface ReplaceCopyHost {
  open_dialog(dialog: ReplaceCopyDialog): void
  close_dialog_of(kind: 'replace-copy'): void
}

export function createReplaceCopyQuestion(host: ReplaceCopyHost) {
  let waiting: ((agreed: boolean) => void) | null = null

  function answer_replace_copy(agreed: boolean): void {
    const resolve = waiting
    waiting = null
    host.close_dialog_of('replace-copy')
    resolve?.(agreed)
  }

  return {
    /** True once the user agrees that the file `target` replaces the waiting copy. */
    confirm_replace_copy(target: string): Promise<boolean> {
      answer_replace_copy(false)
      host.open_dialog({ kind: 'replace-copy', target })
      return new Promise((resolve) => {
        waiting = resolve
      })
    },
    answer_replace_copy,
  }
}
