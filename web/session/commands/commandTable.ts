// The page's command table: the twelve commands of the native menu, each with its label and its keyboard
// shortcut on each platform (from the menu table the shell is built from too, context/menu.json), where in
// the page that shortcut works, when the command is enabled and what it does to the store. The native
// menu's labels and states, the buttons of these commands and the one key listener all read this table.
import { MENU_COMMAND_IDS, MENU_COMMAND_ROWS } from '../../generated/menuTable'
import type { PlannerStore } from '../store/store'
import { commandState } from './commandState'
import { report_allowed } from '../exports/reportRule'

export const menuCommands = MENU_COMMAND_IDS
export type MenuCommand = (typeof menuCommands)[number]

/** What the commands' enabled states are read from; built from the store by `commandState`. */
export interface CommandState {
  /** The workspace controller is ready. */
  ready: boolean
  /** The controller is busy or an update is being applied. */
  busy: boolean
  /** An update is being applied, the recovery copy is blocked or a locked file waits for its password. */
  locked: boolean
  /** The active project has a current plan. */
  hasPlan: boolean
  canUndo: boolean
  canRedo: boolean
  /** A PDF report is being made. */
  exporting: boolean
  /** A calculation or a search runs: no report is made from a plan about to change. */
  plannerBusy: boolean
  /** The recovery copy is blocked; a save by keyboard still gets the work out. */
  recoveryBlocked: boolean
  /** The page holds work of the user's; with nothing loaded a save would write an empty workspace. */
  hasWork: boolean
  cloudEnabled: boolean
  hasCloudSession: boolean
}

/** A key with Command (macOS) or Control (elsewhere), with or without Shift; a bare key has no modifier. */
export interface Shortcut {
  key: string
  shift?: boolean
  bare?: boolean
}

/**
 * Where a command's shortcut works in the page:
 * - "page": only in the desktop shell, in text fields too (none of these keys edits text), never while a
 *   modal dialog is open (the page behind it is inert, and a new project or another page under the dialog
 *   would change what the dialog was opened for);
 * - "anywhere": in fields and dialogs too, so that a save never becomes the web view's own "save page";
 * - "outsideText": not in text fields, selects, dialogs or editable content, where the keys edit the text.
 */
export type KeyScope = 'page' | 'anywhere' | 'outsideText'

export interface CommandRow {
  id: MenuCommand
  /** The source text of the menu label. */
  label: string
  /** The shortcut on macOS and elsewhere; absent: none. */
  shortcut: { macos?: Shortcut; other?: Shortcut }
  keys: KeyScope
  enabled(state: CommandState): boolean
  /** When a key press runs the command, where that differs from the menu item's state. */
  keyEnabled?(state: CommandState): boolean
  run(store: PlannerStore): void
  /** Says why a pressed shortcut did nothing, where the page can: an edit held while a save runs. */
  sayRefused?(store: PlannerStore): void
}

const editable = (c: CommandState) => c.ready && !c.busy && !c.locked
// A save by keyboard goes ahead while the recovery copy is blocked: it is how the work gets out.
const saveByKey = (c: CommandState) => (c.ready || c.recoveryBlocked) && !c.busy && c.hasWork
const saveable = (c: CommandState) => editable(c) && c.hasWork

// A blocked recovery copy or an update under way is said by the page itself; a save, a read or a restore
// under way gives the wait notice, as an edit refused meanwhile does.
const sayWaitForSaving = (store: PlannerStore) => {
  if (!commandState(store).locked) store.refused_while_saving()
}

/** What the page does with each command of the menu table. */
type CommandBehaviour = Pick<CommandRow, 'keys' | 'enabled' | 'keyEnabled' | 'run' | 'sayRefused'>

const BEHAVIOUR: Readonly<Record<MenuCommand, CommandBehaviour>> = {
  new: { keys: 'page', enabled: editable, run: (store) => void store.start_new_project(), sayRefused: sayWaitForSaving },
  open: { keys: 'page', enabled: (c) => !c.busy, run: (store) => store.open_workspace() },
  save: { keys: 'anywhere', enabled: saveable, keyEnabled: saveByKey, run: (store) => store.recovery.save() },
  saveAs: { keys: 'anywhere', enabled: saveable, keyEnabled: saveByKey, run: (store) => store.recovery.save_as() },
  exportPdf: {
    keys: 'page',
    // The document-language save is the export menu's own; its export refuses while one runs.
    enabled: (c) => editable(c) && report_allowed({ needsPlan: true, hasCurrentPlan: c.hasPlan, exporting: c.exporting, languageSaving: false, plannerBusy: c.plannerBusy }),
    run: (store) => void store.export_instructions(),
  },
  undo: { keys: 'outsideText', enabled: (c) => editable(c) && c.canUndo, run: (store) => void store.undo() },
  redo: { keys: 'outsideText', enabled: (c) => editable(c) && c.canRedo, run: (store) => void store.redo() },
  settings: { keys: 'page', enabled: () => true, run: (store) => store.open_dialog({ kind: 'project-settings' }) },
  help: { keys: 'page', enabled: () => true, run: (store) => store.set_preferences({ page: 'help' }) },
  about: { keys: 'page', enabled: () => true, run: (store) => store.open_dialog({ kind: 'about' }) },
  signIn: { keys: 'page', enabled: (c) => c.cloudEnabled && !c.hasCloudSession && !c.busy, run: (store) => store.open_dialog({ kind: 'cloud' }) },
  signOut: { keys: 'page', enabled: (c) => c.hasCloudSession && !c.busy, run: (store) => store.open_dialog({ kind: 'cloud', signingOut: true }) },
}

export const COMMAND_TABLE: readonly CommandRow[] = MENU_COMMAND_ROWS.map((row) => ({ id: row.id, label: row.label, shortcut: row.shortcut, ...BEHAVIOUR[row.id] }))

export function commandRow(id: MenuCommand): CommandRow {
  return COMMAND_TABLE.find((row) => row.id === id)!
}

export function isMenuCommand(value: unknown): value is MenuCommand {
  return typeof value === 'string' && (menuCommands as readonly string[]).includes(value)
}

/** Runs a command now; nothing while an update is being applied, as the program is about to restart. */
export function run_command(store: PlannerStore, id: MenuCommand): void {
  if (store.getState().updates.applying) return
  commandRow(id).run(store)
}

// After the current event has finished, so that a key press or a menu click is not handled twice.
function runSoon(store: PlannerStore, id: MenuCommand): void {
  queueMicrotask(() => run_command(store, id))
}

/** A command chosen in the native menu: dropped unless it is one of the twelve and enabled now. */
export function dispatch_command(store: PlannerStore, id: unknown): void {
  if (!isMenuCommand(id) || !commandRow(id).enabled(commandState(store))) return
  runSoon(store, id)
}

/** A command whose shortcut was pressed: run when its key rule lets it, else the row says why if it can. */
export function dispatch_key_command(store: PlannerStore, id: MenuCommand): void {
  const row = commandRow(id)
  if ((row.keyEnabled ?? row.enabled)(commandState(store))) runSoon(store, id)
  else row.sayRefused?.(store)
}

/** A page shortcut pressed under a modal dialog, which keeps the page still: only why it did nothing, if the row can say. */
export function refuse_key_command(store: PlannerStore, id: MenuCommand): void {
  commandRow(id).sayRefused?.(store)
}
