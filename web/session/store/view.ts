// The page's view slice: what the user sees of the active project beyond the stored records (the selection,
// the loading step and playback, the cargo search and filter, the open dialogs, the transport-opened set)
// and the intents that change it. Components read it through selectors and keep no copies of it.
import type { Preferences, Project } from '../../engine/core'
import { cargo_form_dialog, is_cargo_dialog, type CargoDialog } from '../cargo/dialogs'
import { NO_DIALOGS, dialog_layer, open_dialog_of, open_dialogs, with_dialog, without_dialogs, type DialogKind, type OpenDialogs, type PlannerDialog } from './dialogs'

export { CARGO_DIALOGS, cargo_form_dialog, type CargoDialog } from '../cargo/dialogs'
export type { PlannerDialog } from './dialogs'

/** The loading step shown: every unit, or the units up to this step. */
export type ShownStep = number | 'all'
export type ShapeFilter = 'all' | 'box' | 'cylinder'

export interface ViewState extends OpenDialogs {
  selection: string | null
  /** The cargo row chosen in the list (with the unit selection cleared). */
  selectedRow: string | null
  step: ShownStep
  playing: boolean
  search: string
  shapeFilter: ShapeFilter
  /** The user hid the guide; a new or demo project shows it again. */
  guideHidden: boolean
  /** The full layout's export menu is open. */
  exportMenuOpen: boolean
  /** Projects whose transport tab was opened in this session: the guide counts that step as done. */
  transportOpened: readonly string[]
}

export const INITIAL_VIEW: ViewState = Object.freeze({
  selection: null,
  selectedRow: null,
  step: 'all',
  playing: false,
  search: '',
  shapeFilter: 'all',
  guideHidden: false,
  ...NO_DIALOGS,
  exportMenuOpen: false,
  transportOpened: Object.freeze([]) as readonly string[],
})

/**
 * A fresh view for another project or workspace; the transport-opened set lasts the whole session. The
 * workspace file panel stays: it is the controller's, which closes it itself once a file is opened. So
 * do the questions before work is given up, whose callers wait for their answers.
 */
const KEPT_BY_FRESH_VIEW: readonly DialogKind[] = ['workspace-file', 'unsaved-changes', 'replace-copy']

export function fresh_view(view: ViewState): ViewState {
  const { dialog, dialogsBeneath } = without_dialogs(view, (open) => !KEPT_BY_FRESH_VIEW.includes(open.kind))
  return { ...INITIAL_VIEW, transportOpened: view.transportOpened, dialog, dialogsBeneath }
}

/** The open cargo dialog, in front or beneath; null when none is. */
export function cargo_dialog_of(view: OpenDialogs): CargoDialog | null {
  return open_dialogs(view).find((dialog): dialog is CargoDialog => dialog !== null && is_cargo_dialog(dialog)) ?? null
}

/** Where a row is shown in the plan: the container of its first placed unit, every step, playback stopped. */
export function row_in_plan(placements: readonly { cargoId: string; container: number }[], rowId: string): number {
  return placements.find((p) => p.cargoId === rowId)?.container ?? 0
}

export interface ViewHost {
  view(): ViewState
  setView(patch: Partial<ViewState>): void
  setPreferences(patch: Partial<Preferences>): void
  activeProject(): Project
  firstRun(): boolean
  /** The placements of the active project's current plan; empty without one. */
  currentPlacements(): readonly { cargoId: string; container: number }[]
}

export function createViewIntents(host: ViewHost) {
  const { setView } = host

  function open_dialog(dialog: PlannerDialog): void {
    setView(with_dialog(host.view(), dialog))
  }

  /** Closes the open dialog of a kind, wherever it stands. */
  function close_dialog_of(kind: DialogKind): void {
    setView(without_dialogs(host.view(), (dialog) => dialog.kind === kind))
  }

  return {
    set_view: setView,
    open_dialog,
    /** The open dialog of a kind, in front or beneath; null when none is open. */
    dialog_of: <K extends DialogKind>(kind: K) => open_dialog_of(host.view(), kind),
    /** Closes the page's dialog; a dialog of its own layer (the fleet selection) stays open. */
    close_dialog: () => setView(without_dialogs(host.view(), (dialog) => dialog_layer(dialog.kind) === 'page')),
    close_dialog_of,
    stop_playback: () => setView({ playing: false }),
    show_all_steps: () => setView({ step: 'all' }),
    /** The playback controls: a step, a start or a stop. */
    set_playback: (patch: { step?: ShownStep; playing?: boolean }) => setView(patch),
    set_search: (search: string) => setView({ search }),
    set_shape_filter: (shapeFilter: ShapeFilter) => setView({ shapeFilter }),
    reset_filters: () => setView({ search: '', shapeFilter: 'all' }),
    /** Selects a cargo row (null: none) and clears the selected unit. */
    select_row: (rowId: string | null) => setView({ selectedRow: rowId, selection: null }),
    select_unit: (unitId: string | null, rowId: string | null) => setView({ selection: unitId, selectedRow: rowId }),
    clear_selection: () => setView({ selection: null, selectedRow: null }),
    /** A container tab: that container, no selected unit, every step, playback stopped. */
    show_container(index: number): void {
      host.setPreferences({ bin: index })
      setView({ selection: null, step: 'all', playing: false })
    },
    /** A row clicked with a current plan: the container of its first placed unit, every step, playback stopped. */
    show_row_in_plan(rowId: string): void {
      host.setPreferences({ bin: row_in_plan(host.currentPlacements(), rowId) })
      setView({ step: 'all', playing: false })
    },
    /** Opens the cargo form on a row, or on a new row, in the planner's cargo tab. */
    open_cargo_form(rowId?: string): void {
      const dialog = cargo_form_dialog(host.activeProject(), rowId)
      if (!dialog) return
      host.setPreferences({ page: 'planner', tab: 'cargo' })
      open_dialog(dialog)
    },
    /** Opens the table import: on the first run the start screen's, else the cargo tab's. */
    open_cargo_import(): void {
      if (host.firstRun()) return open_dialog({ kind: 'first-import' })
      host.setPreferences({ page: 'planner', tab: 'cargo' })
      open_dialog({ kind: 'cargo-import' })
    },
    mark_transport_opened(projectId: string): void {
      const opened = host.view().transportOpened
      if (!opened.includes(projectId)) setView({ transportOpened: [...opened, projectId] })
    },
    set_guide_hidden: (guideHidden: boolean) => setView({ guideHidden }),
    set_export_menu_open: (exportMenuOpen: boolean) => setView({ exportMenuOpen }),
  }
}

export type ViewIntents = ReturnType<typeof createViewIntents>
