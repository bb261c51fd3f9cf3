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
