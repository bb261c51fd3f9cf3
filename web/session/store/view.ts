// The page's view slice: what the user sees of the active project beyond the stored records (the selection,
// the loading step and playback, the cargo search and filter, the one open dialog, the transport-opened set)
// and the intents that change it. Components read it through selectors and keep no copies of it.
import { new_cargo_row, type CargoRow, type Preferences, type Project } from '../../engine/core'

/** The loading step shown: every unit, or the units up to this step. */
export type ShownStep = number | 'all'
export type ShapeFilter = 'all' | 'box' | 'cylinder'

/** The dialogs of the cargo tab. */
export type CargoDialog =
  | { kind: 'cargo-form'; row: CargoRow; isNew: boolean }
  | { kind: 'cargo-order'; startId: string | null }
  | { kind: 'cargo-import' }
  | { kind: 'cargo-actions'; rowId: string }
  | { kind: 'cargo-delete'; rowId: string }
  | { kind: 'cargo-templates' }

/** At most one dialog of the page is open. */
export type PlannerDialog =
  | CargoDialog
  /** The table import of the start screen, which makes the first project from the rows. */
  | { kind: 'first-import' }
  | { kind: 'history' }
  | { kind: 'company-profile' }
  | { kind: 'project-settings' }
  | { kind: 'about' }
  | { kind: 'cloud'; reason?: string }
  | { kind: 'share-plan'; organization: string }
  /** The pallet planner, and the details of one pallet row. */
  | { kind: 'pallets' }
  | { kind: 'pallet-details'; rowId: string }
  /** The position dialog of one placed unit of the current plan. */
  | { kind: 'position'; unitId: string }
  /** The unit scanner of the plan card's selection tools. */
  | { kind: 'scan-unit' }
  /** The personal AI settings: the key form until the assistant's own panel holds it. */
  | { kind: 'personal-ai' }
  /** The AI document import, opened from the cargo import, with its review of the extracted rows. */
  | { kind: 'document-import' }

export interface ViewState {
  selection: string | null
  /** The cargo row chosen in the list (with the unit selection cleared). */
  selectedRow: string | null
  step: ShownStep
  playing: boolean
  search: string
  shapeFilter: ShapeFilter
  /** The fleet search dialog is open: the automatic calculation waits. */
  fleetDialogOpen: boolean
  /** The user hid the guide; a new or demo project shows it again. */
  guideHidden: boolean
  dialog: PlannerDialog | null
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
  fleetDialogOpen: false,
  guideHidden: false,
  dialog: null,
  transportOpened: Object.freeze([]) as readonly string[],
})

/** A fresh view for another project or workspace; the transport-opened set lasts the whole session. */
export function fresh_view(view: ViewState): ViewState {
  return { ...INITIAL_VIEW, transportOpened: view.transportOpened }
}

export const CARGO_DIALOGS: readonly CargoDialog['kind'][] = ['cargo-form', 'cargo-order', 'cargo-import', 'cargo-actions', 'cargo-delete', 'cargo-templates']

export function cargo_dialog_of(dialog: PlannerDialog | null): CargoDialog | null {
  return dialog !== null && (CARGO_DIALOGS as readonly string[]).includes(dialog.kind) ? (dialog as CargoDialog) : null
}

/** The cargo form on a stored row, or on a new row when no id is given; null for an unknown id. */
export function cargo_form_dialog(project: Project, rowId?: string): CargoDialog | null {
  if (rowId === undefined) return { kind: 'cargo-form', row: new_cargo_row(project.cargo.length), isNew: true }
  const row = project.cargo.find((r) => r.id === rowId)
  return row ? { kind: 'cargo-form', row, isNew: false } : null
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
    setView({ dialog })
  }

  return {
    setView,
    open_dialog,
    close_dialog: () => setView({ dialog: null }),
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
  }
}

export type ViewIntents = ReturnType<typeof createViewIntents>
