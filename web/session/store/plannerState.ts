// The store's own state members and what the store is built from: the records every store module shares.
import type { LanguageCode, Plan, Preferences, Project, Translate } from '../../engine/core'
import type { Workspace } from '../../engine/workspace'
import type { WorkspaceCodec } from '../../engine/workspace/codec'
import type { RecoveryPort } from '../recovery/recoveryPort'
import type { WorkspaceFilePort } from '../files/fileFlows'
import type { Calculation, CalculationHost, RunState } from '../calculation'
import type { AiPorts } from '../aiKey/aiPorts'
import type { TableReader } from '../cargoImport/tableImportRun'
import type { UsageTrackerPorts } from '../usage/usageTracker'
import type { RunWorker } from '../workers/runWorker'
import type { ExperienceDecision } from './experience'
import type { Notice } from './notices'
import type { CatalogChange } from '../shared/changeHost'
import type { Timers } from '../shared/timers'
import type { UndoStack } from '../shared/undoStack'
import type { ViewState } from './view'
import type { CloudDeps } from '../cloud/cloudSlice'
import type { ShellActions } from './shellActions'
import type { ReportPort } from '../exports/exportsSlice'
import type { UpdatesController } from '../../host/services/updates'

/** A change of one project, and with it optionally its plan and the catalogue, for commit_change. */
export interface CommitRequest {
  project: Project
  plan?: Plan
  reason: string
  restoredFrom?: string
  catalog?: CatalogChange
}

/** Builds the calculation runs over the store's host; the calculation room calls it once, as the rooms are made. */
export type CalculationsFactory = (host: CalculationHost) => Calculation

/** A source text and, for a failed commit, the failure's own message shown after it. */
export interface StorageError {
  text: string
  detail?: string
}

/**
 * The members of the state the store keeps itself; the rooms' members are added from the room list
 * (`PlannerState` in store.ts), each typed by its room's first state.
 */
export interface StoreState {
  workspace: Workspace
  workspaceEpoch: number
  savingInProgress: boolean
  initialStorageError: string | null
  storageError: StorageError | null
  encrypted: boolean
  lastSavedAt: number | null
  undo: UndoStack
  preferences: Preferences
  autoCalcDecision: { epoch: number; full: boolean } | null
  experience: ExperienceDecision
  notice: Notice | null
  runs: RunState
  view: ViewState
}

/** What runs the dialogs' work; the module workers and the page's table reader unless a test gives others. */
export interface DialogWorkers {
  pallets?: () => RunWorker
  fleet?: () => RunWorker
  readTable?: TableReader
}

export interface LanguagePort {
  current(): LanguageCode
  /** Loads the dictionary of a language without switching to it. */
  load(language: LanguageCode): Promise<void>
  set(language: LanguageCode): Promise<void>
}

export interface PlannerDeps {
  port: RecoveryPort
  /** The host's workspace file operations; null where the host has none. */
  filePort: WorkspaceFilePort | null
  codec: Pick<WorkspaceCodec, 'encode' | 'decode' | 'probe'>
  now(): number
  timers: Timers
  randomUUID(): string
  language: LanguagePort
  translate: Translate
  /** The experience mirror; null where local storage is unavailable. */
  storage: { getItem(key: string): string | null; setItem(key: string, value: string): void } | null
  reload(): void
  calculations: CalculationsFactory
  /** The workers of the pallet calculation and the fleet search, and the table reader; the page's own by default. */
  dialogWorkers?: DialogWorkers
  /**
   * The page's measurement hooks and its monotonic clock, for the anonymous usage milestones; nothing leaves
   * the machine unless the hook sends it, and without them nothing is reported.
   */
  usage?: UsageTrackerPorts
  /** The cloud port and what sync keeps on this device; absent where the page has no cloud. */
  cloud?: CloudDeps
  /** The AI transport and key; without them the AI features send nothing. */
  ai?: AiPorts | null
  /** The desktop shell's link opener and manual saver; without a shell they answer "unsupported". */
  shellActions?: ShellActions
  /** The report modules; without them no PDF is made. */
  reports?: ReportPort | null
  /** The host's update controller; without one the update section stays hidden. */
  updates?: UpdatesController | null
  /** The page address asked for the 3D editor (`editor=1`): it is open until a workspace brings its own preferences. */
  editorAtStart?: boolean
}
