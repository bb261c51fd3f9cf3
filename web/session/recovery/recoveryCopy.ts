// What the user does with the recovery copy itself: read and restore it at start, unlock an encrypted copy,
// restore a snapshot over it, start a fresh session in its place, lock the page again, and export the
// original a damaged copy left behind. Every commit goes through the chain.
import { msg } from '../../engine/i18n/messages'
import { durable_fingerprint } from '../../engine/workspace/contentDigest'
import { validate_snapshot, type WorkspaceSnapshot } from '../../engine/workspace/snapshot'
import { DEFAULT_FILE_NAME, messageOf, newIdentity, type ControllerCell, type ControllerDeps, type Original } from './controllerState'
import { WORKSPACE_CHANGED, type RecoveryChain } from './recoveryChain'
import { load_host_recovery, RECOVERY_SAVE_FAILED, RECOVERY_UNREADABLE, WorkspaceRecoveryUnreadable } from './recoveryProtocol'

export const ORIGINAL_EXPORT_NAME = 'Stowra-recovery-original'
export const CHANGED_WHILE_LOCKING = msg('Рабочее пространство изменилось во время блокировки. Дождитесь окончания запросов и заблокируйте снова.')
export const RESTORED_FROM_RECOVERY = msg('Рабочее пространство восстановлено из копии восстановления.')

export type ExportOutcome = { status: 'saved'; name: string } | { status: 'cancelled' } | { status: 'error'; code: string }

/** The display name of the file an export wrote, from the host's descriptor. */
function writtenName(value: unknown): string | null {
  const descriptor = (value as { descriptor?: { displayName?: unknown } } | null)?.descriptor
  return typeof descriptor?.displayName === 'string' && descriptor.displayName !== '' ? descriptor.displayName : null
}

export function createRecoveryCopy(cell: ControllerCell, chain: RecoveryChain, deps: ControllerDeps) {
  const { port, codec, app } = deps
  const { memory, set } = cell
  const state = () => cell.state()

  async function bootstrap(): Promise<void> {
    try {
      const found = await load_host_recovery(port)
      if (found) {
        const { record } = found
        memory.original = found.setAside && found.original ? found.original : { kind: 'text', text: record.envelope }
        memory.expectedRevision = record.revision
        if (codec.probe(record.envelope).encrypted) {
          set({ pending: { text: record.envelope, name: record.fileName, recovery: record }, panel: 'unlock', recoveryStatus: 'saved', bootstrap: 'unlock', recoveryState: 'locked', setAside: found.setAside })
          return
        }
        const decoded = await codec.decode(record.envelope)
        const snapshot = decoded.snapshot
        await app.onRestore(snapshot, false, 'recovery')
        memory.identity = { workspaceId: snapshot.workspaceId, createdAt: snapshot.createdAt }
        memory.savedDigest = record.savedDigest
        memory.durable = durable_fingerprint(snapshot, { encrypted: false }, record.fileName, record.savedDigest)
        set({ fileName: record.fileName, bootstrap: 'existing', recoveryStatus: 'saved', committedGeneration: state().generation, setAside: found.setAside })
        cell.noteDigest(snapshot, state().generation)
        return
      }
      if (app.initialStorageError) throw new Error(app.initialStorageError)
      set({ bootstrap: 'absent' })
    } catch (error) {
      if (error instanceof WorkspaceRecoveryUnreadable && error.original) memory.original = error.original
      const status = error instanceof WorkspaceRecoveryUnreadable ? error.status : memory.original ? 'corrupt' : 'unavailable'
      // A store that cannot be opened gives the page nothing to restore: the user starts or opens work as on
      // a first run, told that no copy is kept. A store held by another process may hold work, so the choice
      // stays the user's until a file is opened; either way the work goes on without the store.
      memory.detached = status === 'unavailable' || status === 'held'
      if (status === 'unavailable') {
        // A store that can be read but not written still holds the last work: it is offered to be opened or
        // saved to a file (as a workspace file), and the notice says that no copy is written meanwhile.
        const readable = error instanceof WorkspaceRecoveryUnreadable ? error.readable : null
        memory.readable = readable
        set({ recoveryState: status, recoveryStatus: 'error', recoveryError: messageOf(error, RECOVERY_UNREADABLE), bootstrap: 'absent' })
        return
      }
      set({ recoveryState: status, recoveryBlocked: true, panel: 'manage', recoveryStatus: 'error', recoveryError: messageOf(error, RECOVERY_UNREADABLE), bootstrap: 'error' })
    } finally {
      set({ loaded: true })
    }
  }

  async function restoreSnapshot(given: WorkspaceSnapshot): Promise<void> {
    chain.refuseUnlessIdle()
    const snapshot = validate_snapshot(given)
    const generation = state().generation
    const unchanged = () => {
      if (state().generation !== generation || app.aiRequestPending?.()) throw new Error(WORKSPACE_CHANGED)
    }
    unchanged()
    set({ busy: true })
    try {
      await chain.runCommit({ snapshot, password: memory.password, fileName: DEFAULT_FILE_NAME, savedDigest: null, lastCheck: unchanged })
      unchanged()
      await app.onRestore(snapshot, memory.password !== null, 'file')
      memory.identity = { workspaceId: snapshot.workspaceId, createdAt: snapshot.createdAt }
      memory.savedDigest = null
      // The file saved last holds another workspace now: a plain save must ask where to go, not write over it.
      memory.fileBinding = null
      set({ fileName: DEFAULT_FILE_NAME })
    } finally {
      set({ busy: false })
      // The restore moved the content while the pause was held back: the copy follows what is shown now.
      chain.catchUp()
    }
  }

  /**
   * Opens the copy of a store that can be read but not written; the caller has asked about the work shown.
   * Nothing is written to the store: the work goes on in memory and in the user's files.
   */
  async function openReadableCopy(): Promise<boolean> {
    const record = memory.readable
    if (!record || state().busy || chain.inFlight() > 0) return false
    if (codec.probe(record.envelope).encrypted) {
      // Unlocked as any encrypted copy is; the store stays unwritten.
      set({ pending: { text: record.envelope, name: record.fileName, recovery: record }, panel: 'unlock', error: null })
      return true
    }
    set({ busy: true, error: null })
    try {
      const snapshot = (await codec.decode(record.envelope)).snapshot
      await app.onRestore(snapshot, false, 'recovery')
      memory.identity = { workspaceId: snapshot.workspaceId, createdAt: snapshot.createdAt }
      memory.savedDigest = record.savedDigest
      memory.password = null
      memory.fileBinding = null
      memory.readable = null
      set({ encrypted: false, fileName: record.fileName, bootstrap: 'existing', committedGeneration: state().generation })
      cell.noteDigest(snapshot, state().generation)
      app.onNotice(RESTORED_FROM_RECOVERY)
      return true
    } catch (error) {
      set({ error: messageOf(error, RECOVERY_UNREADABLE) })
      return false
    } finally {
      set({ busy: false })
    }
  }

  /** The pending encrypted recovery copy, opened with its password. */
  async function unlock(given: string): Promise<boolean> {
    const pending = state().pending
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
    const previous = cell.snapshotOrNull()
    set({ restoring: true, error: null })
    try {
      await chain.quiesce()
      app.onValidateStorage()
      app.onProtectionChange(true)
      memory.durable = durable_fingerprint(snapshot, { encrypted: true }, pending.name, baseline)
      try {
        await app.onRestore(snapshot, true, 'recovery')
      } catch (error) {
        memory.durable = null
        try {
          if (previous) await app.onRestore(previous, false, 'file')
        } catch {
          set({ recoveryBlocked: true, recoveryState: 'unavailable', bootstrap: 'error', panel: 'manage', recoveryError: RECOVERY_SAVE_FAILED })
        }
        set({ error: messageOf(error, RECOVERY_UNREADABLE) })
        return false
      }
      memory.identity = { workspaceId: snapshot.workspaceId, createdAt: snapshot.createdAt }
      memory.password = given
      memory.savedDigest = baseline
      memory.original = null
      memory.readable = null
      // A copy read from a store that cannot be written stays so: the notice keeps saying no copy is written.
      set({ encrypted: true, fileName: pending.name, recoveryBlocked: false, pending: null, panel: null, bootstrap: 'existing', recoveryState: memory.detached ? state().recoveryState : 'ready', committedGeneration: state().generation })
      cell.noteDigest(snapshot, state().generation)
      app.onNotice(RESTORED_FROM_RECOVERY)
      return true
    } finally {
      set({ restoring: false })
    }
  }

  /** Replaces the recovery copy with a new session; the user has agreed to it. */
  async function startFresh(): Promise<boolean> {
    if (!state().pending && !state().recoveryBlocked) return false
    set({ busy: true })
    try {
      await chain.quiesce()
      memory.identity = newIdentity(deps)
      const snapshot = cell.snapshotOf()
      await chain.runCommit({ snapshot, password: null, fileName: DEFAULT_FILE_NAME, savedDigest: null })
      await app.onRestore(snapshot, false, 'file')
      memory.password = null
      memory.savedDigest = null
      memory.currentDigest = null
      memory.original = null
      set({ encrypted: false, fileName: DEFAULT_FILE_NAME, recoveryBlocked: false, pending: null, panel: null, recoveryStatus: memory.detached ? 'error' : 'saving', bootstrap: 'existing', setAside: false, recoveryError: null })
      return true
    } catch (error) {
      set({ error: messageOf(error, RECOVERY_SAVE_FAILED) })
      return false
    } finally {
      set({ busy: false })
      chain.catchUp()
    }
  }

  async function lock(): Promise<void> {
    // Without the store the page cannot find its work again after the reload.
    if (!state().encrypted || chain.inFlight() > 0 || memory.detached) return
    const generation = state().generation
    await chain.runCommit(chain.currentTarget(cell.snapshotOf()))
    await chain.settled()
    if (state().generation !== generation) throw new Error(CHANGED_WHILE_LOCKING)
    memory.leaving = true
    app.reload()
  }

  async function exportOriginalRecovery(): Promise<ExportOutcome> {
    // The copy a store that cannot be written still holds is saved as the workspace file it is.
    const copy: Original | null = memory.original ?? (memory.readable ? { kind: 'text', text: memory.readable.envelope } : null)
    if (!copy) return { status: 'error', code: 'not_found' }
    // A text copy is saved as the workspace file it is; the user may pick another name, so the notice names
    // the file the host wrote.
    const name = copy.kind === 'host' ? `${ORIGINAL_EXPORT_NAME}.qvxr` : `${ORIGINAL_EXPORT_NAME}.stowra`
    try {
      const outcome = copy.kind === 'host' ? await port.exportOriginal(ORIGINAL_EXPORT_NAME) : await port.saveWorkspaceCopy(name, copy.text)
      if (outcome.ok) return { status: 'saved', name: writtenName(outcome.value) ?? name }
      if ('cancelled' in outcome) return { status: 'cancelled' }
      return { status: 'error', code: outcome.error.code }
    } catch {
      return { status: 'error', code: 'internal' }
    }
  }

  return { bootstrap, restoreSnapshot, openReadableCopy, unlock, startFresh, lock, exportOriginalRecovery }
}
