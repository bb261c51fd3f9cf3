// The workspace controller: the page-side owner of the recovery copy. It reads and restores the copy at
// start, commits a fresh copy 450 ms after the last change (or at once for an accepted edit), knows whether
// the workspace differs from the file last saved, unlocks an encrypted copy, and guards leaving the page.
// All recovery commits form one chain; the epoch cancels commits queued before an open, restore, fresh start
// or an unknown outcome.
import { format_rfc3339_utc, type Preferences, type Workspace } from '../../engine/core'
import { msg } from '../../engine/i18n/messages'
import { content_digest, content_of, content_text, durable_fingerprint, same_durable, type DurableFingerprint } from '../../engine/workspace/contentDigest'
import type { WorkspaceCodec } from '../../engine/workspace/codec'
import type { PersonalAIConversations } from '../../engine/workspace/personalAiConversations'
import type { PersonalAISettings } from '../../engine/workspace/personalAiSettings'
import type { RecoveryPort } from './recoveryPort'
import {
  load_host_recovery,
  RECOVERY_SAVE_FAILED,
  RECOVERY_UNREADABLE,
  save_host_recovery,
  WorkspaceRecoveryConflict,
  WorkspaceRecoveryUnconfirmed,
  WorkspaceRecoveryUnreadable,
  type HostRecoveryRecord,
  type ReconcileTimers,
} from './recoveryProtocol'
import { build_snapshot, scrub_validated_snapshot, validate_snapshot, type WorkspaceSnapshot } from '../../engine/workspace/snapshot'
import { createFileFlows, WORKSPACE_OPENED, type FileBinding, type FlowCore, type WorkspaceFilePort } from '../files/fileFlows'

export const DEFAULT_FILE_NAME = 'workspace.stowra'
export const ORIGINAL_EXPORT_NAME = 'Stowra-recovery-original'
export const AUTOSAVE_DELAY_MS = 450

export const WAIT_FOR_SAVING = msg('Дождитесь окончания сохранения и повторите изменение.')
export const WORKSPACE_CHANGED = msg('Рабочее пространство изменилось. Запрос остановлен.')
export const CHANGED_WHILE_LOCKING = msg('Рабочее пространство изменилось во время блокировки. Дождитесь окончания запросов и заблокируйте снова.')
export const RESTORED_FROM_RECOVERY = msg('Рабочее пространство восстановлено из копии восстановления.')
export const START_FRESH_QUESTION = msg(
  'Начать новый локальный сеанс? Прежняя копия восстановления будет заменена. Скачанные файлы останутся на компьютере.',
)
export const LEAVE_QUESTION = msg('Часть изменений не сохранена в файл. Продолжить? Локальная копия восстановления не заменяет файл.')

export type Bootstrap = 'pending' | 'absent' | 'existing' | 'unlock' | 'error'
/** "locked": an encrypted copy waits for its password; "held": another process holds the store. */
export type RecoveryState = 'ready' | 'locked' | 'held' | 'corrupt' | 'unavailable' | 'conflict'
export type RecoveryStatus = 'saving' | 'saved' | 'error'
export type Original = { kind: 'host'; bytes: number } | { kind: 'text'; text: string }
export type ExportOutcome = { status: 'saved'; name: string } | { status: 'cancelled' } | { status: 'error'; code: string }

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
  dialog: 'manage' | 'save' | 'unlock' | null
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
}

export interface ControllerApp {
  getWorkspace(): Workspace
  getPreferences(): Preferences
  getAiSettings(): PersonalAISettings
  getConversations(): PersonalAIConversations
  /** Adopts a snapshot as the workspace; rejects when it cannot. */
  onRestore(snapshot: WorkspaceSnapshot, encrypted: boolean, source: 'recovery' | 'file'): Promise<void>
  /** Throws when the storage the workspace came from no longer agrees. */
  onValidateStorage(): void
  onProtectionChange(encrypted: boolean): void
  onNotice(text: string): void
  confirm(text: string): boolean
  reload(): void
  initialStorageError: string | null
}

export interface ControllerTimers extends ReconcileTimers {}

export interface ControllerDeps {
  port: RecoveryPort
  codec: Pick<WorkspaceCodec, 'encode' | 'decode' | 'probe'>
  app: ControllerApp
  now(): number
  randomUUID(): string
  timers: ControllerTimers
}

interface Identity {
  workspaceId: string
  createdAt: string
}

interface CommitTarget {
  snapshot: WorkspaceSnapshot
  password: string | null
  fileName: string
  savedDigest: string | null
  lastCheck?: () => void
}

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback
}

export type WorkspaceController = ReturnType<typeof createWorkspaceController>

export function createWorkspaceController(deps: ControllerDeps) {
  const { port, codec, app, timers } = deps
  let state: ControllerState = {
    bootstrap: 'pending',
    loaded: false,
    dialog: null,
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
  }
  const listeners = new Set<() => void>()
  let identity: Identity = { workspaceId: deps.randomUUID(), createdAt: format_rfc3339_utc(deps.now()) }
  let password: string | null = null
  let expectedRevision: number | null = null
  let savedDigest: string | null = null
  let currentDigest: { digest: string; generation: number } | null = null
  let durable: DurableFingerprint | null = null
  let original: Original | null = null
  let epoch = 0
  let inFlight = 0
  let chain: Promise<unknown> = Promise.resolve()
  let autosaveTimer: unknown = null
  let leaving = false
  let fileBinding: FileBinding | null = null
  let filePort: WorkspaceFilePort | null = null

  function set(patch: Partial<ControllerState>): void {
    const next = { ...state, ...patch }
    next.hasOriginal = original !== null
    next.dirty = computeDirty(next)
    state = next
    for (const listener of [...listeners]) listener()
  }

  const ready = (s: ControllerState = state) => s.loaded && !s.recoveryBlocked && s.pending === null && !s.restoring
  const autosaveOn = (s: ControllerState = state) => ready(s) && !s.busy && s.bootstrap !== 'absent'
  const digestCurrent = (s: ControllerState) => currentDigest !== null && currentDigest.generation === s.generation
  const commitCurrent = (s: ControllerState) => s.committedGeneration === s.generation

  function computeDirty(s: ControllerState): boolean {
    if (!ready(s) || s.bootstrap === 'absent') return false
    if (!digestCurrent(s)) return true
    return savedDigest === null || currentDigest!.digest !== savedDigest
  }

  function snapshotOf(workspace: Workspace = app.getWorkspace()): WorkspaceSnapshot {
    return build_snapshot(workspace, app.getPreferences(), app.getAiSettings(), app.getConversations(), { ...identity, updatedAt: format_rfc3339_utc(deps.now()) })
  }

  function markCommitted(generation: number): void {
    if (generation === state.generation) set({ committedGeneration: generation, recoveryStatus: 'saved', recoveryError: null })
  }

  function noteDigest(snapshot: WorkspaceSnapshot, generation: number, content = content_of(snapshot)): void {
    void content_digest(snapshot, false, content).then(
      (digest) => {
        if (generation !== state.generation) return
        currentDigest = { digest, generation }
        set({ digestGeneration: generation })
      },
      () => {},
    )
  }

  // The commit pipeline: one at a time, each waiting for the previous one.
  function runCommit(target: CommitTarget): Promise<number> {
    if (state.unconfirmed) return Promise.reject(new WorkspaceRecoveryUnconfirmed())
    const noted = { epoch, generation: state.generation }
    inFlight += 1
    set({ committing: true, recoveryStatus: 'saving' })
    const previous = chain
    const run = (async () => {
      await previous.catch(() => {})
      try {
        // The key never goes into a recovery copy, whatever the password state: the host holds it.
        const scrubbed = scrub_validated_snapshot(target.snapshot).snapshot
        const envelope = await codec.encode(scrubbed, target.password === null ? {} : { password: target.password })
        if (noted.epoch !== epoch) throw new Error(WORKSPACE_CHANGED)
        target.lastCheck?.()
        app.onValidateStorage()
        const record = { fileName: target.fileName, savedDigest: target.savedDigest, savedAt: format_rfc3339_utc(deps.now()), envelope }
        const revision = await save_host_recovery(port, record, expectedRevision, timers)
        expectedRevision = revision
        app.onProtectionChange(target.password !== null)
        durable = durable_fingerprint(scrubbed, { encrypted: target.password !== null }, target.fileName, target.savedDigest)
        set({ recoveryState: 'ready', ...(state.bootstrap === 'absent' ? { bootstrap: 'existing' as const } : {}) })
        if (noted.generation === state.generation) markCommitted(noted.generation)
        return revision
      } catch (error) {
        durable = null
        const patch: Partial<ControllerState> = { recoveryStatus: 'error', recoveryError: messageOf(error, RECOVERY_SAVE_FAILED) }
        if (error instanceof WorkspaceRecoveryUnconfirmed) {
          epoch += 1
          Object.assign(patch, { unconfirmed: true, recoveryBlocked: true, recoveryState: 'unavailable', bootstrap: 'error', dialog: 'manage' })
        } else if (error instanceof WorkspaceRecoveryConflict) {
          patch.recoveryState = 'conflict'
        }
        set(patch)
        throw error
      } finally {
        inFlight -= 1
        if (inFlight === 0) set({ committing: false })
      }
    })()
    chain = run
    return run
  }

  const currentTarget = (snapshot: WorkspaceSnapshot): CommitTarget => ({ snapshot, password, fileName: state.fileName, savedDigest })

  // Autosave ----------------------------------------------------------------

  function noteChange(): void {
    set({ generation: state.generation + 1 })
    if (!autosaveOn()) return
    set({ recoveryStatus: 'saving' })
    if (autosaveTimer !== null) timers.clearTimeout(autosaveTimer)
    autosaveTimer = timers.setTimeout(autosave, AUTOSAVE_DELAY_MS)
  }

  function autosave(): void {
    autosaveTimer = null
    if (!autosaveOn() || state.restoring) return
    const generation = state.generation
    let snapshot: WorkspaceSnapshot
    try {
      snapshot = snapshotOf()
    } catch (error) {
      set({ recoveryStatus: 'error', recoveryError: messageOf(error, RECOVERY_SAVE_FAILED) })
      return
    }
    const content = content_of(snapshot)
    noteDigest(snapshot, generation, content)
    if (inFlight === 0 && same_durable(durable, durable_fingerprint(snapshot, { encrypted: password !== null }, state.fileName, savedDigest, content))) {
      markCommitted(generation)
      return
    }
    // Its errors show in the recovery status only.
    void runCommit(currentTarget(snapshot)).catch(() => {})
  }

  // Start-up read --------------------------------------------------------------

  async function bootstrap(): Promise<void> {
    try {
      const found = await load_host_recovery(port)
      if (found) {
        const { record } = found
        original = found.setAside && found.original ? found.original : { kind: 'text', text: record.envelope }
        expectedRevision = record.revision
        if (codec.probe(record.envelope).encrypted) {
          set({ pending: { text: record.envelope, name: record.fileName, recovery: record }, dialog: 'unlock', recoveryStatus: 'saved', bootstrap: 'unlock', recoveryState: 'locked', setAside: found.setAside })
          return
        }
        const decoded = await codec.decode(record.envelope)
        const snapshot = decoded.snapshot
        await app.onRestore(snapshot, false, 'recovery')
        identity = { workspaceId: snapshot.workspaceId, createdAt: snapshot.createdAt }
        savedDigest = record.savedDigest
        durable = durable_fingerprint(snapshot, { encrypted: false }, record.fileName, record.savedDigest)
        set({ fileName: record.fileName, bootstrap: 'existing', recoveryStatus: 'saved', committedGeneration: state.generation, setAside: found.setAside })
        noteDigest(snapshot, state.generation)
        return
      }
      if (app.initialStorageError) throw new Error(app.initialStorageError)
      set({ bootstrap: 'absent' })
    } catch (error) {
      if (error instanceof WorkspaceRecoveryUnreadable && error.original) original = error.original
      const status = error instanceof WorkspaceRecoveryUnreadable ? error.status : original ? 'corrupt' : 'unavailable'
      set({ recoveryState: status, recoveryBlocked: true, dialog: 'manage', recoveryStatus: 'error', recoveryError: messageOf(error, RECOVERY_UNREADABLE), bootstrap: 'error' })
    } finally {
      set({ loaded: true })
    }
  }

  // Explicit operations ---------------------------------------------------------

  function refuseUnlessIdle(): void {
    if (!ready() || state.busy || state.restoring || inFlight > 0) throw new Error(WAIT_FOR_SAVING)
  }

  async function commitWorkspace(workspace: Workspace): Promise<void> {
    refuseUnlessIdle()
    await runCommit(currentTarget(snapshotOf(workspace)))
  }

  async function quiesce(): Promise<void> {
    epoch += 1
    if (autosaveTimer !== null) timers.clearTimeout(autosaveTimer)
    autosaveTimer = null
    await chain.catch(() => {})
  }

  async function restoreSnapshot(given: WorkspaceSnapshot): Promise<void> {
    refuseUnlessIdle()
    const snapshot = validate_snapshot(given)
    const generation = state.generation
    const unchanged = () => {
      if (state.generation !== generation) throw new Error(WORKSPACE_CHANGED)
    }
    set({ busy: true })
    try {
      await runCommit({ snapshot, password, fileName: DEFAULT_FILE_NAME, savedDigest: null, lastCheck: unchanged })
      unchanged()
      await app.onRestore(snapshot, password !== null, 'file')
      identity = { workspaceId: snapshot.workspaceId, createdAt: snapshot.createdAt }
      savedDigest = null
      set({ fileName: DEFAULT_FILE_NAME })
    } finally {
      set({ busy: false })
    }
  }

  async function unlock(given: string): Promise<boolean> {
    const pending = state.pending
    if (!pending) return false
    let decoded
    try {
      decoded = await codec.decode(pending.text, given)
    } catch (error) {
      set({ error: messageOf(error, RECOVERY_UNREADABLE) })
      return false
    }
    const snapshot = decoded.snapshot
    const baseline = pending.recovery?.savedDigest ?? null
    let previous: WorkspaceSnapshot | null = null
    try {
      previous = snapshotOf()
    } catch {
      previous = null
    }
    set({ restoring: true, error: null })
    try {
      await quiesce()
      app.onValidateStorage()
      app.onProtectionChange(true)
      durable = durable_fingerprint(snapshot, { encrypted: true }, pending.name, baseline)
      try {
        await app.onRestore(snapshot, true, 'recovery')
      } catch (error) {
        durable = null
        try {
          if (previous) await app.onRestore(previous, false, 'file')
        } catch {
          set({ recoveryBlocked: true, recoveryState: 'unavailable', bootstrap: 'error', dialog: 'manage', recoveryError: RECOVERY_SAVE_FAILED })
        }
        set({ error: messageOf(error, RECOVERY_UNREADABLE) })
        return false
      }
      identity = { workspaceId: snapshot.workspaceId, createdAt: snapshot.createdAt }
      password = given
      savedDigest = baseline
      original = null
      set({ encrypted: true, fileName: pending.name, recoveryBlocked: false, pending: null, dialog: null, bootstrap: 'existing', recoveryState: 'ready', committedGeneration: state.generation })
      noteDigest(snapshot, state.generation)
      app.onNotice(RESTORED_FROM_RECOVERY)
      return true
    } finally {
      set({ restoring: false })
    }
  }

  async function startFresh(confirmed = false): Promise<boolean> {
    if (!state.pending && !state.recoveryBlocked) return false
    if (!confirmed && !app.confirm(START_FRESH_QUESTION)) return false
    set({ busy: true })
    try {
      await quiesce()
      identity = { workspaceId: deps.randomUUID(), createdAt: format_rfc3339_utc(deps.now()) }
      const snapshot = snapshotOf()
      await runCommit({ snapshot, password: null, fileName: DEFAULT_FILE_NAME, savedDigest: null })
      await app.onRestore(snapshot, false, 'file')
      password = null
      savedDigest = null
      currentDigest = null
      original = null
      set({ encrypted: false, fileName: DEFAULT_FILE_NAME, recoveryBlocked: false, pending: null, dialog: null, recoveryStatus: 'saving', bootstrap: 'existing', setAside: false, recoveryError: null })
      return true
    } catch (error) {
      set({ error: messageOf(error, RECOVERY_SAVE_FAILED) })
      return false
    } finally {
      set({ busy: false })
    }
  }

  async function lock(): Promise<void> {
    if (!state.encrypted || inFlight > 0) return
    const generation = state.generation
    await runCommit(currentTarget(snapshotOf()))
    await chain.catch(() => {})
    if (state.generation !== generation) throw new Error(CHANGED_WHILE_LOCKING)
    leaving = true
    app.reload()
  }

  async function exportOriginalRecovery(): Promise<ExportOutcome> {
    const copy = original
    if (!copy) return { status: 'error', code: 'not_found' }
    // A text copy goes out as a JSON export, whose extension the host fixes to ".json".
    const name = copy.kind === 'host' ? `${ORIGINAL_EXPORT_NAME}.qvxr` : `${ORIGINAL_EXPORT_NAME}.json`
    try {
      const outcome = copy.kind === 'host' ? await port.exportOriginal(ORIGINAL_EXPORT_NAME) : await port.exportText(name, copy.text)
      if (outcome.ok) return { status: 'saved', name }
      if ('cancelled' in outcome) return { status: 'cancelled' }
      return { status: 'error', code: outcome.error.code }
    } catch {
      return { status: 'error', code: 'internal' }
    }
  }

  // Leaving guards ----------------------------------------------------------------

  function guard(): boolean {
    const s = state
    if (s.recoveryBlocked || s.bootstrap === 'absent') return true
    if (s.dirty || s.recoveryStatus === 'saving' || !digestCurrent(s) || !commitCurrent(s)) return app.confirm(LEAVE_QUESTION)
    return true
  }

  function blocksUnload(): boolean {
    const s = state
    if (leaving || !ready(s) || s.bootstrap === 'absent') return false
    if (savedDigest !== null && (s.dirty || s.recoveryStatus === 'saving' || !digestCurrent(s))) return true
    return s.recoveryStatus !== 'saved' || !commitCurrent(s)
  }

  function clean(): boolean {
    const s = state
    if (s.busy) return false
    return !ready(s) || s.recoveryBlocked || s.bootstrap === 'absent' || (!s.dirty && s.recoveryStatus === 'saved' && digestCurrent(s) && commitCurrent(s))
  }

  /** The recovery status as shown: saved before anything is stored, saving while the content waits. */
  function shownStatus(s: ControllerState = state): RecoveryStatus {
    if (s.bootstrap === 'absent') return 'saved'
    if (ready(s) && s.recoveryStatus !== 'error' && !commitCurrent(s)) return 'saving'
    return s.recoveryStatus
  }

  // Open and save flows -----------------------------------------------------------

  // Opening a file: commit it as the recovery copy first, then restore it; a failed restore re-commits
  // the previous content so that the copy keeps describing the workspace on screen.
  async function openText(text: string, given: string | null, name: string, binding: FileBinding | null): Promise<void> {
    const decoded = await codec.decode(text, given ?? undefined)
    const snapshot = decoded.snapshot
    const filePassword = decoded.encrypted ? given : null
    let previous: WorkspaceSnapshot | null = null
    try {
      previous = snapshotOf()
    } catch {
      previous = null
    }
    const before = { password, savedDigest, fileName: state.fileName }
    const digest = await content_digest(snapshot)
    set({ restoring: true })
    try {
      await quiesce()
      await runCommit({ snapshot, password: filePassword, fileName: name, savedDigest: digest })
      try {
        await app.onRestore(snapshot, decoded.encrypted, 'file')
      } catch (error) {
        if (previous) await runCommit({ snapshot: previous, password: before.password, fileName: before.fileName, savedDigest: before.savedDigest }).catch(() => {})
        throw error
      }
      identity = { workspaceId: snapshot.workspaceId, createdAt: snapshot.createdAt }
      password = filePassword
      savedDigest = digest
      fileBinding = binding
      original = null
      set({
        encrypted: decoded.encrypted,
        includeSecrets: false,
        fileName: name,
        pending: null,
        dialog: null,
        error: null,
        recoveryBlocked: false,
        recoveryState: 'ready',
        bootstrap: 'existing',
        setAside: false,
        committedGeneration: state.generation,
      })
      noteDigest(snapshot, state.generation)
      app.onNotice(WORKSPACE_OPENED)
    } finally {
      set({ restoring: false })
    }
  }

  const flowCore: FlowCore = {
    state: () => state,
    // The flows set pending files only (no recovery record), which is a PendingCopy.
    set: (patch) => set(patch as Partial<ControllerState>),
    inFlight: () => inFlight,
    snapshot: () => snapshotOf(),
    encode: (snapshot, options) => codec.encode(snapshot, options),
    probeEncrypted: (text) => codec.probe(text).encrypted,
    openText,
    unlockRecovery: (given) => unlock(given),
    async commit(snapshot, given, fileName, digest) {
      await runCommit({ snapshot, password: given, fileName, savedDigest: digest })
    },
    adoptSaved(saved) {
      fileBinding = saved.binding
      password = saved.password
      savedDigest = saved.savedDigest
      // Nothing can change the workspace while a save runs, so the saved content is the current one.
      const generation = state.generation + 1
      currentDigest = { digest: saved.savedDigest, generation }
      app.onProtectionChange(saved.encrypted)
      set({
        generation,
        digestGeneration: generation,
        ...(saved.committed ? { committedGeneration: generation } : {}),
        encrypted: saved.encrypted,
        includeSecrets: saved.includeSecrets,
        fileName: saved.binding.name,
      })
    },
    binding: () => fileBinding,
    password: () => password,
    guard: () => guard(),
    notice: (text) => app.onNotice(text),
  }
  const flows = createFileFlows(flowCore, () => filePort)

  return {
    getState: () => state,
    subscribe(listener: () => void): () => void {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
    ready: () => ready(),
    editReady: () => ready(),
    canEdit: () => ready() && !state.busy && inFlight === 0,
    hasFile: () => savedDigest !== null,
    shownStatus,
    noteChange,
    bootstrap,
    commitWorkspace,
    restoreSnapshot,
    /** The pending encrypted file or recovery copy, opened with its password. */
    unlock: flows.unlock,
    startFresh,
    lock,
    exportOriginalRecovery,
    dismissSetAside: () => set({ setAside: false }),
    /** The file panel: the one asked for, else "unlock" with a pending file and "manage" otherwise. */
    show: (dialog?: ControllerState['dialog']) => (dialog ? set({ dialog }) : flows.show()),
    close: flows.close,
    requestSave: flows.requestSave,
    save: flows.save,
    saveForLeave: flows.saveForLeave,
    open: flows.open,
    openDescriptor: flows.openDescriptor,
    receiveFile: flows.receiveFile,
    /** The host's file operations; until given, opening and saving files answer "unsupported". */
    attachFilePort: (port: WorkspaceFilePort | null) => {
      filePort = port
    },
    fileBinding: () => fileBinding,
    guard,
    blocksUnload,
    clean,
    /** The content text of the current workspace, for tests and the benchmark. */
    contentText: () => content_text(snapshotOf()),
  }
}
