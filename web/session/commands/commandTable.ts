// The page's command table: the twelve commands of the native menu, each with its label and its keyboard
// shortcut on each platform (from the menu table the shell is built from too, context/menu.json), where in
// the page that shortcut works, when the command is enabled and what it does to the store. The native
// menu's labels and states, the buttons of these commands and the one key listener all read this table.
import { MENU_COMMAND_IDS, MENU_COMMAND_ROWS } from '../../generated/menuTable'
import type { PlannerStore } from '../store/store'
import { commandState } from './commandState'
import { report_allowed } from '../exports/reportRule'
import { t } from '../../engine/i18n'
import { behind_waiting, COMMAND_NOT_RUN_DIALOG, hold_command, type Press } from './heldCommand'

export const menuCommands = MENU_COMMAND_IDS
export type MenuCommand = (typeof menuCommands)[number]

/** What the commands' enabled states are read from; built from the store by `commandState`. */
export interface CommandState {
  /** The workspace controller is ready. */
  ready: boolean
  /** The controller is busy or an update is being applied. */
  busy: boolean
  /** A change is being stored, an automatic copy written or the copy read at start: edits wait for it. */
  writing: boolean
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
  /** A change the store takes only while nothing is being written: asked for meanwhile, it waits for the write. */
  waitsForWrite?: true
  /** Says why a pressed shortcut did nothing, where the page can. */
  sayRefused?(store: PlannerStore): void
}

const editable = (c: CommandState) => c.ready && !c.busy && !c.locked
// A save by keyboard goes ahead while the recovery copy is blocked: it is how the work gets out.
const saveByKey = (c: CommandState) => (c.ready || c.recoveryBlocked) && !c.busy && c.hasWork
const saveable = (c: CommandState) => editable(c) && c.hasWork

// A blocked recovery copy or an update under way is said by the page itself; a file open, save or restore
// under way gives the wait notice, as an edit refused meanwhile does.
const sayWaitForSaving = (store: PlannerStore) => {
  if (!commandState(store).locked) store.refused_while_saving()
}

// Over a recovery copy that could not be used, with nothing loaded, a save by keyboard says why nothing is saved.
const sayNothingToSave = (store: PlannerStore) => {
  const c = commandState(store)
  if (!c.recoveryBlocked || c.hasWork || c.busy) return
  store.recovery.say_nothing_to_save()
  store.open_dialog({ kind: 'workspace-file', panel: 'manage', asked: true })
}

/** What the page does with each command of the menu table. */
type CommandBehaviour = Pick<CommandRow, 'keys' | 'enabled' | 'keyEnabled' | 'run' | 'waitsForWrite' | 'sayRefused'>

const BEHAVIOUR: Readonly<Record<MenuCommand, CommandBehaviour>> = {
  new: { keys: 'page', enabled: editable, run: (store) => void store.start_new_project(), waitsForWrite: true, sayRefused: sayWaitForSaving },
  open: { keys: 'page', enabled: (c) => !c.busy, run: (store) => store.open_workspace() },
  // A save asked for while a change is stored waits for it, as an edit does, and then writes the workspace as it was left.
  save: { keys: 'anywhere', enabled: saveable, keyEnabled: saveByKey, run: (store) => store.recovery.save(), waitsForWrite: true, sayRefused: sayNothingToSave },
  saveAs: { keys: 'anywhere', enabled: saveable, keyEnabled: saveByKey, run: (store) => store.recovery.save_as(), waitsForWrite: true, sayRefused: sayNothingToSave },
  exportPdf: {
    keys: 'page',
    // The document-language save is the export menu's own; its export refuses while one runs.
    enabled: (c) => editable(c) && report_allowed({ needsPlan: true, hasCurrentPlan: c.hasPlan, exporting: c.exporting, languageSaving: false, plannerBusy: c.plannerBusy }),
    run: (store) => void store.export_instructions(),
  },
  undo: { keys: 'outsideText', enabled: (c) => editable(c) && c.canUndo, run: (store) => void store.undo(), waitsForWrite: true },
  redo: { keys: 'outsideText', enabled: (c) => editable(c) && c.canRedo, run: (store) => void store.redo(), waitsForWrite: true },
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

/**
 * What a command asked for now meets: it runs, it waits for the write under way (a change the store would
 * refuse meanwhile; not while the page is locked, which the page says itself), or it is refused.
 */
export function command_turn(row: Pick<CommandRow, 'waitsForWrite'>, c: CommandState, allowed: boolean): 'run' | 'wait' | 'refused' {
  if (row.waitsForWrite && c.writing && !c.locked) return 'wait'
  return allowed ? 'run' : 'refused'
}

/** How the command chosen or pressed is looked at again once the write it waited for is over. */
function holdFor(store: PlannerStore, id: MenuCommand, allowed: (c: CommandState) => boolean, dialogHolds: () => boolean, press?: Press): void {
  const row = commandRow(id)
  hold_command(store, {
    id,
    label: row.label,
    turn: () => (dialogHolds() ? 'dialog' : allowed(commandState(store)) ? 'run' : 'unavailable'),
    run: () => run_command(store, id),
    ...(press ? { press } : {}),
  })
}

/**
 * A command chosen in the native menu: dropped unless it is one of the twelve and enabled now (the menu shows
 * it disabled); it runs, or waits for the write under way.
 */
export function dispatch_command(store: PlannerStore, id: unknown): void {
  if (!isMenuCommand(id)) return
  const row = commandRow(id)
  if (!row.enabled(commandState(store)) || behind_waiting(store, row)) return
  if (command_turn(row, commandState(store), true) === 'wait') holdFor(store, id, row.enabled, () => false)
  else runSoon(store, id)
}

/** Whether a modal dialog is open now; the page's key listener knows, the store need not. */
export type DialogProbe = () => boolean

/**
 * A command whose shortcut was pressed: run when its key rule lets it, wait for a write under way, else the
 * row says why if it can. A page shortcut that waited runs only if no dialog is open once the write is over.
 */
export function dispatch_key_command(store: PlannerStore, id: MenuCommand, dialogOpen: DialogProbe = () => false, press?: Press): void {
  const row = commandRow(id)
  if (behind_waiting(store, { ...row, ...(press ? { press } : {}) })) return
  const rule = row.keyEnabled ?? row.enabled
  const turn = command_turn(row, commandState(store), rule(commandState(store)))
  if (turn === 'wait') holdFor(store, id, rule, () => row.keys === 'page' && dialogOpen(), press)
  else if (turn === 'run') runSoon(store, id)
  else row.sayRefused?.(store)
}

/**
 * A shortcut pressed under a modal dialog, which keeps the page still: it waits for a write under way (the
 * dialog's own save, which closes it) and runs if the dialog has gone by then; otherwise the notice says
 * the dialog is in front, or the row says why the command is not available, if it can.
 */
export function dialog_key_command(store: PlannerStore, id: MenuCommand, dialogOpen: DialogProbe, press?: Press): void {
  const row = commandRow(id)
  if (behind_waiting(store, { ...row, ...(press ? { press } : {}) })) return
  const rule = row.keyEnabled ?? row.enabled
  const turn = command_turn(row, commandState(store), rule(commandState(store)))
  if (turn === 'wait') holdFor(store, id, rule, dialogOpen, press)
  else if (turn === 'run') store.notify(COMMAND_NOT_RUN_DIALOG, { p0: t(row.label) })
  else row.sayRefused?.(store)
}
