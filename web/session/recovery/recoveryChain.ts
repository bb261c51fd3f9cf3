// The recovery commit chain: every commit of the recovery copy waits for the one before it, so the host sees
// them in order. Autosave commits 450 ms after the last change; the epoch cancels commits queued before an
// open, restore, fresh start or an unknown outcome, which is what `quiesce` is for.
import { format_rfc3339_utc } from '../../engine/core'
import type { Workspace } from '../../engine/workspace/workspaceRecord'
import { msg } from '../../engine/i18n/messages'
import { content_of, durable_fingerprint, same_durable } from '../../engine/workspace/contentDigest'
import { scrub_validated_snapshot, type WorkspaceSnapshot } from '../../engine/workspace/snapshot'
import { nextTask } from '../../engine/workspace/slicedSha256'
import { DEFAULT_FILE_NAME, messageOf, type ControllerCell, type ControllerDeps, type ControllerPatch } from './controllerState'
import { RECOVERY_SAVE_FAILED, recovery_record_name, save_host_recovery, WorkspaceRecoveryConflict, WorkspaceRecoveryUnconfirmed } from './recoveryProtocol'

export const AUTOSAVE_DELAY_MS = 450
export const WAIT_FOR_SAVING = msg('Дождитесь окончания сохранения и повторите изменение.')

/**
 * True, with the wait notice, while edits are held for the automatic copy: a change is refused, not
 * queued, and the user is told so that it is not silently lost.
 */
export function refused_while_saving(host: { can_edit(): boolean; notify(text: string): void }): boolean {
  if (host.can_edit()) return false
  host.notify(WAIT_FOR_SAVING)
  return true
}
export const WORKSPACE_CHANGED = msg('Рабочее пространство изменилось. Запрос остановлен.')

/** One commit: the content, how it is protected, and what the copy says about the file it came from. */
export interface CommitTarget {
  /** The content, or how to make and check it once the commit runs. */
  snapshot: WorkspaceSnapshot | (() => WorkspaceSnapshot)
  password: string | null
  fileName: string
  savedDigest: string | null
  /** A last check just before the host is asked; throwing stops the commit. */
  lastCheck?: () => void
}

export type RecoveryChain = ReturnType<typeof createRecoveryChain>

export function createRecoveryChain(cell: ControllerCell, deps: ControllerDeps) {
  const { port, codec, app, timers } = deps
  const { memory, set } = cell
  const state = () => cell.state()
  let epoch = 0
  let inFlight = 0
  // Commits of content the page adopts only once it is stored (an edit, an opened file): a copy taken from
  // the page meanwhile is older than theirs.
  let explicitInFlight = 0
  let chain: Promise<unknown> = Promise.resolve()
  let autosaveTimer: unknown = null

  /**
   * Commits one copy and gives its revision; null when the store is detached and nothing was sent: the
   * change goes on in memory, and the status keeps saying that no copy is written.
   */
  function runCommit(target: CommitTarget, explicit = true): Promise<number | null> {
    if (state().unconfirmed) return Promise.reject(new WorkspaceRecoveryUnconfirmed())
    if (memory.detached) {
      // Nothing is sent, but the content the page is to adopt must still pass its check.
      if (typeof target.snapshot === 'function') target.snapshot()
      set({ recoveryStatus: 'error', ...(state().bootstrap === 'absent' ? { bootstrap: 'existing' as const } : {}) })
      return Promise.resolve(null)
    }
    const noted = { epoch, generation: state().generation }
    inFlight += 1
    if (explicit) explicitInFlight += 1
    const statusBefore = state().recoveryStatus
    set({ committing: true, recoveryStatus: 'saving' })
    const previous = chain
    const run = (async () => {
      await previous.catch(() => {})
      let snapshot: WorkspaceSnapshot | null = null
      try {
        // Checking and encoding go over the whole snapshot: they start in a task of their own, so that the input
        // that asked for the commit (an Enter, a click) ends first and the page draws what it changed.
        await nextTask()
        snapshot = typeof target.snapshot === 'function' ? target.snapshot() : target.snapshot
        // The key never goes into a recovery copy, whatever the password state: the host holds it.
        const scrubbed = scrub_validated_snapshot(snapshot).snapshot
        const envelope = await codec.encode(scrubbed, target.password === null ? {} : { password: target.password })
        if (noted.epoch !== epoch) throw new Error(WORKSPACE_CHANGED)
        target.lastCheck?.()
        app.onValidateStorage()
        const record = { fileName: recovery_record_name(target.fileName, DEFAULT_FILE_NAME), savedDigest: target.savedDigest, savedAt: format_rfc3339_utc(deps.now()), envelope }
        const revision = await save_host_recovery(port, record, memory.expectedRevision, timers)
        memory.expectedRevision = revision
        app.onProtectionChange(target.password !== null)
        memory.durable = durable_fingerprint(scrubbed, { encrypted: target.password !== null }, target.fileName, target.savedDigest)
        set({ recoveryState: 'ready', ...(state().bootstrap === 'absent' ? { bootstrap: 'existing' as const } : {}) })
        if (noted.generation === state().generation) cell.markCommitted(noted.generation)
        return revision
      } catch (error) {
        if (snapshot === null) {
          // A content that fails its check was never sent: the copy stored is as it was, and so is its status.
          if (state().recoveryStatus === 'saving') set({ recoveryStatus: statusBefore })
          throw error
        }
        memory.durable = null
        const patch: ControllerPatch = { recoveryStatus: 'error', recoveryError: messageOf(error, RECOVERY_SAVE_FAILED) }
        if (error instanceof WorkspaceRecoveryUnconfirmed) {
          epoch += 1
          Object.assign(patch, { unconfirmed: true, recoveryBlocked: true, recoveryState: 'unavailable', bootstrap: 'error', panel: 'manage' })
        } else if (error instanceof WorkspaceRecoveryConflict) {
          patch.recoveryState = 'conflict'
        }
        set(patch)
        throw error
      } finally {
        inFlight -= 1
        if (explicit) explicitInFlight -= 1
        if (inFlight === 0) set({ committing: false })
      }
    })()
    chain = run
    return run
  }

  /** A commit of the given content under the current password and file. */
  const currentTarget = (snapshot: CommitTarget['snapshot']): CommitTarget => ({ snapshot, password: memory.password, fileName: state().fileName, savedDigest: memory.savedDigest })

  function noteChange(): void {
    set({ generation: state().generation + 1 })
    if (!cell.autosaveOn()) return
    set({ recoveryStatus: 'saving' })
    startPause()
  }

  function startPause(): void {
    if (autosaveTimer !== null) timers.clearTimeout(autosaveTimer)
    autosaveTimer = timers.setTimeout(autosave, AUTOSAVE_DELAY_MS)
  }

  function autosave(): void {
    autosaveTimer = null
    if (!cell.autosaveOn() || state().restoring) return
    if (explicitInFlight > 0) {
      // Written after that commit, a copy of what the page holds now would take its content back out of the
      // store: the pause starts again once it has ended (and again when the page adopts what it stored).
      void chain.catch(() => {}).then(() => {
        if (autosaveTimer === null && cell.autosaveOn()) startPause()
      })
      return
    }
    const generation = state().generation
    let snapshot: WorkspaceSnapshot
    try {
      snapshot = cell.snapshotOf()
    } catch (error) {
      set({ recoveryStatus: 'error', recoveryError: messageOf(error, RECOVERY_SAVE_FAILED) })
      return
    }
    const content = content_of(snapshot)
    cell.noteDigest(snapshot, generation, content)
    const fingerprint = durable_fingerprint(snapshot, { encrypted: memory.password !== null }, state().fileName, memory.savedDigest, content)
    if (inFlight === 0 && same_durable(memory.durable, fingerprint)) {
      cell.markCommitted(generation)
      return
    }
    // Its errors show in the recovery status only.
    void runCommit(currentTarget(snapshot), false).catch(() => {})
  }

  /**
   * Takes up the copy at once after an operation that changed the content while the pause was held back
   * (a restore, a fresh start): the copy is compared with what the page shows now and written only when
   * they differ, so the status says "saved" as soon as that holds, without waiting for the next change.
   */
  function catchUp(): void {
    const s = state()
    if (autosaveTimer !== null || (s.committedGeneration === s.generation && s.recoveryStatus !== 'saving')) return
    autosave()
  }

  function refuseUnlessIdle(): void {
    const s = state()
    if (!cell.ready() || s.busy || s.restoring || inFlight > 0) throw new Error(WAIT_FOR_SAVING)
  }

  async function commitWorkspace(workspace: Workspace): Promise<void> {
    refuseUnlessIdle()
    await runCommit(currentTarget(cell.snapshotLater(workspace)))
  }

  /** Cancels what is queued and waits for the commit under way. */
  async function quiesce(): Promise<void> {
    epoch += 1
    if (autosaveTimer !== null) timers.clearTimeout(autosaveTimer)
    autosaveTimer = null
    await chain.catch(() => {})
  }

  return {
    runCommit,
    currentTarget,
    noteChange,
    catchUp,
    refuseUnlessIdle,
    commitWorkspace,
    quiesce,
    /** Waits for every commit asked for so far. */
    settled: () => chain.catch(() => {}),
    inFlight: () => inFlight,
  }
}
