// The desktop shell's actions as the store offers them to the panels: opening a link outside the program
// and saving one of the bundled manuals. Without a shell both answer "unsupported".
import type { OperationOutcome } from '../../host/services/outcomes'

export interface ShellActions {
  openExternal(link: string): Promise<OperationOutcome>
  saveManualPdf(language: string): Promise<OperationOutcome>
}

const UNSUPPORTED: OperationOutcome = Object.freeze({ status: 'error', code: 'unsupported' })

export const NO_SHELL_ACTIONS: ShellActions = Object.freeze({
  openExternal: () => Promise.resolve(UNSUPPORTED),
  saveManualPdf: () => Promise.resolve(UNSUPPORTED),
})

/** The shell's actions as the store's face names them, over the shell's port. */
export interface ShellIntents {
  open_external(link: string): Promise<OperationOutcome>
  save_manual_pdf(language: string): Promise<OperationOutcome>
}

export const shell_intents = (actions: ShellActions): ShellIntents =>
  Object.freeze({
    open_external: (link: string) => actions.openExternal(link),
    save_manual_pdf: (language: string) => actions.saveManualPdf(language),
  })

export const NO_SHELL_INTENTS = shell_intents(NO_SHELL_ACTIONS)
