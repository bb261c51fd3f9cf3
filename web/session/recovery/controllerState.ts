// The workspace controller's state: the record the file and recovery panels read, what the controller keeps
// beside it (identity, password, digests, the set-aside original), the readiness rules derived from both,
// and the questions asked before the page is left. Which file panel is shown lives in the page's dialog
// register: a change of the state may name it, and the application shows it.
import { format_rfc3339_utc, type Preferences } from '../../engine/core'
import type { Workspace } from '../../engine/workspace/workspaceRecord'
import { content_digest, content_of, type DurableFingerprint } from '../../engine/workspace/contentDigest'
import type { WorkspaceCodec } from '../../engine/workspace/codec'
import type { PersonalAIConversations } from '../../engine/workspace/personalAiConversations'
import type { PersonalAISettings } from '../../engine/workspace/personalAiSettings'
import { build_snapshot, type WorkspaceSnapshot } from '../../engine/workspace/snapshot'
import type { WorkspaceFilePanel } from '../files/dialogs'
import type { FileBinding, WorkspaceFilePort } from '../files/fileFlows'
import type { RecoveryPort } from './recoveryPort'
import type { Timers } from '../shared/timers'
import type { HostRecoveryRecord } from './recoveryProtocol'

export const DEFAULT_FILE_NAME = 'workspace.stowra'

export type Bootstrap = 'pending' | 'absent' | 'existing' | 'unlock' | 'error'
/** "locked": an encrypted copy waits for its password; "held": another process holds the store. */
export type RecoveryState = 'ready' | 'locked' | 'held' | 'corrupt' | 'unavailable' | 'conflict'
export type RecoveryStatus = 'saving' | 'saved' | 'error'
export type Original = { kind: 'host'; bytes: number } | { kind: 'text'; text: string }

export interface PendingCopy {
  text: string
  name: string
  recovery: HostRecoveryRecord | null
  /** The file an encrypted workspace file came from; a recovery copy has none. */
  binding?: FileBinding | null
}

export interface ControllerState {
  bootstrap: Bootstrap
  loaded: boolean
  /** The save panel was asked for with a new name. */
  saveAs: boolean
  pending: PendingCopy | null
  fileName: string
  encrypted: boolean
  /** The workspace's file carries the AI key; recovery copies never do. */
  includeSecrets: boolean
  busy: boolean
  restoring: boolean
  committing: boolean
  recoveryStatus: RecoveryStatus
  recoveryState: RecoveryState
  recoveryBlocked: boolean
  recoveryError: string | null
  /** A damaged newer copy was set aside at start and an older valid one restored; cleared when dismissed. */
  setAside: boolean
  error: string | null
  hasOriginal: boolean
  unconfirmed: boolean
  /** Follows every change of the content, so views can tell "committed" from "waiting". */
  generation: number
  committedGeneration: number
  digestGeneration: number
  dirty: boolean
  /** The page holds work of the user's (restored, opened or started here), so there is something to save. */
  hasWork: boolean
  /** The workspace was saved to a file or opened from one, and still is that file's. */
  hasFile: boolean
  /** The store cannot be written but holds a copy that can be read, which the page has not opened. */
  readableCopy: boolean
  /** The file holds what the page shows: its digest is the current content's. */
  fileCurrent: boolean
  /** The store could not be opened at start: no automatic copy is written while the page lives. */
  detached: boolean
}

/** The controller's state before it has read anything. */
export const INITIAL_CONTROLLER_STATE: ControllerState = {
  bootstrap: 'pending',
  loaded: false,
  saveAs: false,
  pending: null,
  fileName: DEFAULT_FILE_NAME,
  encrypted: false,
  includeSecrets: false,
  busy: false,
  restoring: false,
  committing: false,
  recoveryStatus: 'saved',
  recoveryState: 'ready',
  recoveryBlocked: false,
  recoveryError: null,
  setAside: false,
  error: null,
  hasOriginal: false,
  unconfirmed: false,
  generation: 0,
  committedGeneration: 0,
  digestGeneration: -1,
  dirty: false,
  hasWork: false,
  hasFile: false,
  readableCopy: false,
  fileCurrent: false,
  detached: false,
}

// An encrypted copy waiting for its password ("unlock") holds the controller back also while another file
// stands in front of it: nothing may be edited or committed over the copy before it is unlocked or replaced.
export const controller_ready = (s: ControllerState) => s.loaded && !s.recoveryBlocked && s.pending === null && !s.restoring && s.bootstrap !== 'unlock'

/** The controller takes edits: it is ready, at no file or copy operation, and no recovery commit is in flight. */
export const controller_takes_edits = (s: ControllerState) => controller_ready(s) && !s.busy && !s.committing

/** Whether commits still reach the store: not once it is detached, nor after an outcome that stayed unknown. */
export const copy_written = (s: ControllerState) => !s.detached && !s.unconfirmed

/** The recovery status as shown: saved before anything is stored, saving while the content waits. */
export function shown_status(s: ControllerState): RecoveryStatus {
  if (s.bootstrap === 'absent') return 'saved'
  if (controller_ready(s) && s.recoveryStatus !== 'error' && s.committedGeneration !== s.generation) return 'saving'
  return s.recoveryStatus
}

export interface ControllerApp {
  getWorkspace(): Workspace
  getPreferences(): Preferences
  getAiSettings(): PersonalAISettings
  getConversations(): PersonalAIConversations
  /** Whether a personal AI reply is awaited: a snapshot is not restored over the conversation it will land in. */
  aiRequestPending?(): boolean
  /** Adopts a snapshot as the workspace; rejects when it cannot. */
  onRestore(snapshot: WorkspaceSnapshot, encrypted: boolean, source: 'recovery' | 'file'): Promise<void>
  /** Throws when the storage the workspace came from no longer agrees. */
  onValidateStorage(): void
  onProtectionChange(encrypted: boolean): void
  onNotice(text: string): void
  /** The user's language for a notice put together from translated parts. */
  translate?(text: string): string
  reload(): void
  /** Shows a workspace file panel in the page's dialog register, or closes it (null). */
  showPanel(panel: WorkspaceFilePanel | null): void
  /** Asks whether the file `target` may replace the recovery copy that waits for its password; true to go on. */
  confirmReplaceCopy(target: string): Promise<boolean>
  initialStorageError: string | null
}

/** A change of the controller's state, which may also show a file panel or close it (`panel` null). */
export type ControllerPatch = Partial<ControllerState> & { panel?: WorkspaceFilePanel | null }

export interface ControllerDeps {
  port: RecoveryPort
  /** The host's file operations; null where the host has none, and opening or saving a file answers "unsupported". */
  filePort: WorkspaceFilePort | null
  codec: Pick<WorkspaceCodec, 'encode' | 'decode' | 'probe'>
  app: ControllerApp
  now(): number
  randomUUID(): string
  timers: Timers
}

export interface Identity {
  workspaceId: string
  createdAt: string
}

/** What the controller keeps beside its shown state; its modules read and replace these members. */
export interface ControllerMemory {
  identity: Identity
  /** The password of the encrypted workspace; null when it is not encrypted or not unlocked. */
  password: string | null
  expectedRevision: number | null
  /** The digest of the file last saved or opened; null when the workspace has no file. */
  savedDigest: string | null
  currentDigest: { digest: string; generation: number } | null
  /** What the last confirmed recovery commit holds. */
  durable: DurableFingerprint | null
  original: Original | null
  fileBinding: FileBinding | null
  /** The page is reloading on purpose (after a lock): unloading needs no question. */
  leaving: boolean
  /**
   * The store could not be opened at start (it cannot be written, or another process holds it): the work
   * goes on in memory and in the user's files, and nothing is sent to the store until the page reads it again.
   */
  detached: boolean
  /** The copy of a store that can be read but not written, until it is opened. */
  readable: HostRecoveryRecord | null
}

export function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback
}

export function newIdentity(deps: Pick<ControllerDeps, 'now' | 'randomUUID'>): Identity {
  return { workspaceId: deps.randomUUID(), createdAt: format_rfc3339_utc(deps.now()) }
}

export type ControllerCell = ReturnType<typeof createControllerState>

export function createControllerState(deps: ControllerDeps) {
  const { app } = deps
  let state: ControllerState = INITIAL_CONTROLLER_STATE
  const listeners = new Set<() => void>()
  const memory: ControllerMemory = {
    identity: newIdentity(deps),
    password: null,
    expectedRevision: null,
    savedDigest: null,
    currentDigest: null,
    durable: null,
    original: null,
    fileBinding: null,
    leaving: false,
    detached: false,
    readable: null,
  }

  const ready = (s: ControllerState = state) => controller_ready(s)
  const autosaveOn = (s: ControllerState = state) => ready(s) && !s.busy && s.bootstrap !== 'absent' && !memory.detached
  const digestCurrent = (s: ControllerState = state) => memory.currentDigest !== null && memory.currentDigest.generation === s.generation
  const commitCurrent = (s: ControllerState = state) => s.committedGeneration === s.generation

  function computeDirty(s: ControllerState): boolean {
    if (!ready(s) || s.bootstrap === 'absent') return false
    if (!digestCurrent(s)) return true
    return memory.savedDigest === null || memory.currentDigest!.digest !== memory.savedDigest
  }

  function set({ panel, ...patch }: ControllerPatch): void {
    const next = { ...state, ...patch }
    next.hasOriginal = memory.original !== null
    next.hasWork = state.hasWork || next.bootstrap === 'existing'
    next.hasFile = memory.savedDigest !== null
    next.readableCopy = memory.readable !== null
    next.fileCurrent = next.hasFile && memory.currentDigest !== null && memory.currentDigest.generation === next.generation && memory.currentDigest.digest === memory.savedDigest
    next.detached = memory.detached
    next.dirty = computeDirty(next)
    state = next
    for (const listener of [...listeners]) listener()
    if (panel !== undefined) app.showPanel(panel)
  }

  /** The snapshot of the workspace with the preferences, settings, conversations and identity as they are now, checked when asked for. */
  function snapshotLater(workspace: Workspace = app.getWorkspace()): () => WorkspaceSnapshot {
    const preferences = app.getPreferences()
    const settings = app.getAiSettings()
    const conversations = app.getConversations()
    const identity = { ...memory.identity, updatedAt: format_rfc3339_utc(deps.now()) }
    return () => build_snapshot(workspace, preferences, settings, conversations, identity)
  }

  function snapshotOf(workspace: Workspace = app.getWorkspace()): WorkspaceSnapshot {
    return snapshotLater(workspace)()
  }

  /** The current snapshot, or null when the workspace cannot make one. */
  function snapshotOrNull(): WorkspaceSnapshot | null {
    try {
      return snapshotOf()
    } catch {
      return null
    }
  }

  function markCommitted(generation: number): void {
    if (generation === state.generation) set({ committedGeneration: generation, recoveryStatus: 'saved', recoveryError: null })
  }

  function noteDigest(snapshot: WorkspaceSnapshot, generation: number, content = content_of(snapshot)): void {
    void content_digest(snapshot, false, content).then(
      (digest) => {
        if (generation !== state.generation) return
        memory.currentDigest = { digest, generation }
        set({ digestGeneration: generation })
      },
      () => {},
    )
  }

  return {
    state: () => state,
    set,
    subscribe(listener: () => void): () => void {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
    memory,
    ready,
    autosaveOn,
    digestCurrent,
    commitCurrent,
    snapshotLater,
    snapshotOf,
    snapshotOrNull,
    markCommitted,
    noteDigest,
  }
}

/** The questions before leaving the page or the workspace, and the status the recovery badge shows. */
export function createLeaveGuards(cell: ControllerCell) {
  const { memory, ready, digestCurrent, commitCurrent } = cell

  function blocksUnload(): boolean {
    const s = cell.state()
    if (memory.leaving || !ready(s) || s.bootstrap === 'absent') return false
    // Without a recovery copy only the file holds the work: leaving asks exactly when the work differs from it.
    if (memory.detached) return s.dirty
    if (memory.savedDigest !== null && (s.dirty || s.recoveryStatus === 'saving' || !digestCurrent(s))) return true
    return s.recoveryStatus !== 'saved' || !commitCurrent(s)
  }

  function clean(): boolean {
    const s = cell.state()
    if (s.busy) return false
    if (memory.detached && ready(s) && s.bootstrap !== 'absent') return !s.dirty
    return !ready(s) || s.recoveryBlocked || s.bootstrap === 'absent' || (!s.dirty && s.recoveryStatus === 'saved' && digestCurrent(s) && commitCurrent(s))
  }

  return { blocksUnload, clean }
}
