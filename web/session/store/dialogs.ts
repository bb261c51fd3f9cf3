// The one dialog register of the page: the kinds the features contribute, and how a dialog opens over,
// replaces or leaves the dialogs already open. The view slice holds it (`dialog`, `dialogsBeneath`).
import type { AssistantDialog } from '../assistant/dialogs'
import type { CargoDialog, FirstImportDialog } from '../cargo/dialogs'
import type { CloudDialog } from '../cloud/dialogs'
import type { SharePlanDialog } from '../cloudShare/dialogs'
import type { DocumentImportDialog } from '../documentImport/dialogs'
import type { ReplaceCopyDialog, UnsavedChangesDialog, WorkspaceFileDialog } from '../files/dialogs'
import type { FleetDialog } from '../fleet/dialogs'
import type { HistoryDialog } from '../history/dialogs'
import type { PalletsDialog } from '../pallets/dialogs'
import type { PlanDialog } from '../plan/dialogs'

/** The store's own dialogs: the project's settings and layout history, the company profile, the program's about panel. */
export type WorkspaceDialog = HistoryDialog | { kind: 'company-profile' } | { kind: 'project-settings' } | { kind: 'about' }

/** Every dialog of the page: the union of what the features contribute. */
export type PlannerDialog =
  | WorkspaceDialog
  | CargoDialog
  | FirstImportDialog
  | PalletsDialog
  | PlanDialog
  | FleetDialog
  | CloudDialog
  | SharePlanDialog
  | AssistantDialog
  | DocumentImportDialog
  | WorkspaceFileDialog
  | UnsavedChangesDialog
  | ReplaceCopyDialog

export type DialogKind = PlannerDialog['kind']
export type DialogOf<K extends DialogKind> = Extract<PlannerDialog, { kind: K }>

/** The open dialogs: the one in front, and those it opened over, oldest first. */
export interface OpenDialogs {
  dialog: PlannerDialog | null
  dialogsBeneath: readonly PlannerDialog[]
}

export const NO_DIALOGS: OpenDialogs = Object.freeze({ dialog: null, dialogsBeneath: Object.freeze([]) as readonly PlannerDialog[] })

// Two kinds keep a layer of their own. The fleet selection holds a search and its snapshot of the project:
// a dialog opened from the menu over it leaves it open beneath. The workspace file panels are the
// controller's, and a save or an unlock may wait on them (the close handshake's save, an encrypted file):
// a page dialog opened over one leaves it beneath, and a panel opened over a page dialog (Ctrl+S in the
// cargo form) leaves that dialog open with its draft. The unsaved-changes question stays open while the
// save it started asks for a name in the save panel. An open that would replace a recovery copy waiting for
// its password asks over the file panel and whatever page dialog is open. Every other kind is one of the
// page's dialogs, of which one is open at a time.
const OWN_LAYER: readonly DialogKind[] = ['fleet', 'workspace-file', 'unsaved-changes', 'replace-copy']

/** The layer a kind opens in: at most one dialog per layer is open. */
export function dialog_layer(kind: DialogKind): string {
  return OWN_LAYER.includes(kind) ? kind : 'page'
}

/** The open dialogs, oldest first, the one in front last. */
export function open_dialogs(open: OpenDialogs): readonly PlannerDialog[] {
  return open.dialog === null ? open.dialogsBeneath : [...open.dialogsBeneath, open.dialog]
}

function from_list(list: readonly PlannerDialog[]): OpenDialogs {
  if (list.length === 0) return NO_DIALOGS
  return { dialog: list[list.length - 1]!, dialogsBeneath: list.slice(0, -1) }
}

/** The open dialog of a kind, in front or beneath; null when none is open. */
export function open_dialog_of<K extends DialogKind>(open: OpenDialogs, kind: K): DialogOf<K> | null {
  return (open_dialogs(open).find((dialog) => dialog.kind === kind) as DialogOf<K> | undefined) ?? null
}

/** The page's own dialog (not the fleet selection), in front or beneath; null when none is open. */
export function page_dialog(open: OpenDialogs): PlannerDialog | null {
  return open_dialogs(open).find((dialog) => dialog_layer(dialog.kind) === 'page') ?? null
}

/**
 * A dialog opened: a kind already open takes the new value where it stands (the same dialog asked for
 * again); otherwise it replaces the open dialog of its layer and opens in front of the others.
 */
export function with_dialog(open: OpenDialogs, next: PlannerDialog): OpenDialogs {
  const list = open_dialogs(open)
  const same = list.findIndex((dialog) => dialog.kind === next.kind)
  if (same >= 0) return from_list(list.map((dialog, i) => (i === same ? next : dialog)))
  const layer = dialog_layer(next.kind)
  return from_list([...list.filter((dialog) => dialog_layer(dialog.kind) !== layer), next])
}

/** The dialogs left when those matching `closes` go; the one beneath the front comes to the front. */
export function without_dialogs(open: OpenDialogs, closes: (dialog: PlannerDialog) => boolean): OpenDialogs {
  const list = open_dialogs(open)
  const left = list.filter((dialog) => !closes(dialog))
  return left.length === list.length ? open : from_list(left)
}
