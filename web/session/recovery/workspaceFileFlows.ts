// The open and save flows bound to the workspace controller: opening a file commits it as the recovery copy
// first and only then restores it, and a save takes on the written file's binding, password and digest.
import { content_digest } from '../../engine/workspace/contentDigest'
import type { WorkspaceSnapshot } from '../../engine/workspace/snapshot'
import type { DecodedWorkspaceFile, KeySettlement, StagedKey } from '../../engine/workspace/codec'
import { importedKeyNotice } from '../../host/services/keyNotices'
import { createFileFlows, RECOVERY_NOT_UPDATED, WORKSPACE_OPENED, type FileBinding, type FlowCore } from '../files/fileFlows'
import type { ControllerCell, ControllerDeps, ControllerPatch } from './controllerState'
import type { RecoveryChain } from './recoveryChain'

export interface WorkspaceFileFlowsParts {
  cell: ControllerCell
  chain: RecoveryChain
  deps: ControllerDeps
  unlockRecovery(password: string): Promise<boolean>
}

export function createWorkspaceFileFlows({ cell, chain, deps, unlockRecovery }: WorkspaceFileFlowsParts) {
  const { codec, app } = deps
  const { memory, set } = cell
  const state = () => cell.state()

  // A failed restore re-commits the previous content, so that the copy keeps describing the workspace on screen.
  async function openText(text: string, given: string | null, name: string, binding: FileBinding | null): Promise<boolean> {
    const decoded = await codec.decode(text, given ?? undefined)
    // A key that came with the file is kept only once the workspace is restored, and dropped if it is not.
    const staged = decoded.staged
    // An encrypted recovery copy that was never unlocked holds work that is nowhere else: the file takes its
    // place only once the user agrees, asked when nothing but the commit is left to do.
    const replacesCopy = state().bootstrap === 'unlock'
    if (replacesCopy && !(await app.confirmReplaceCopy(name))) {
      if (staged) await staged.abort().catch(() => {})
      return false
    }
    let keySettled = false
    const snapshot = decoded.snapshot
    const filePassword = decoded.encrypted ? given : null
    const previous: WorkspaceSnapshot | null = cell.snapshotOrNull()
    const before = { password: memory.password, savedDigest: memory.savedDigest, fileName: state().fileName }
    const digest = await content_digest(snapshot)
    set({ restoring: true })
    try {
      await chain.quiesce()
      await chain.runCommit({ snapshot, password: filePassword, fileName: name, savedDigest: digest })
      try {
        await app.onRestore(snapshot, decoded.encrypted, 'file')
      } catch (error) {
        if (previous && (await chain.runCommit({ snapshot: previous, ...before }).then(() => true, () => false)) && replacesCopy) {
          // The copy the user agreed to give up is gone from the store, which now holds the workspace on
          // screen: that workspace is what the user goes on with, not a copy that can no longer be kept.
          memory.original = null
          set({ pending: state().pending?.recovery ? null : state().pending, bootstrap: 'existing', recoveryState: 'ready' })
        }
        throw error
      }
      memory.identity = { workspaceId: snapshot.workspaceId, createdAt: snapshot.createdAt }
      memory.password = filePassword
      memory.savedDigest = digest
      memory.fileBinding = binding
      memory.original = null
      set({
        encrypted: decoded.encrypted,
        includeSecrets: false,
        fileName: name,
        pending: null,
        panel: null,
        error: null,
        recoveryBlocked: false,
        // A detached store stays so: the notice keeps saying that no copy is written.
        ...(memory.detached ? {} : { recoveryState: 'ready' as const }),
        bootstrap: 'existing',
        setAside: false,
        committedGeneration: state().generation,
      })
      cell.noteDigest(snapshot, state().generation)
      keySettled = true
      app.onNotice(await openedNotice(decoded, staged))
      return true
    } finally {
      set({ restoring: false })
      if (staged && !keySettled) await staged.abort().catch(() => {})
    }
  }

  // The opened notice, followed by what became of the file's key when it carried one.
  async function openedNotice(decoded: DecodedWorkspaceFile, staged: StagedKey | undefined): Promise<string> {
    let settlement: KeySettlement
    if (staged) {
      try {
        settlement = await staged.commit()
      } catch (error) {
        const code = typeof error === 'object' && error !== null ? (error as { code?: unknown }).code : undefined
        settlement = { credentialImported: false, credential: decoded.credential ?? null, credentialError: typeof code === 'string' ? code : 'internal' }
      }
    } else {
      settlement = { credentialImported: decoded.credentialImported === true, credential: decoded.credential ?? null }
    }
    const { credentialError, ...rest } = settlement
    const translate = app.translate ?? ((text: string) => text)
    const keyPart = importedKeyNotice({ defaultNotice: '', ...rest, ...(credentialError ? { credentialError: { code: credentialError } } : {}) }, translate)
    return keyPart === '' ? WORKSPACE_OPENED : `${translate(WORKSPACE_OPENED)} ${keyPart}`
  }

  const core: FlowCore = {
    state,
    // The flows set pending files only (no recovery record), which is a PendingCopy.
    set: (patch) => set(patch as ControllerPatch),
    inFlight: () => chain.inFlight(),
    snapshot: () => cell.snapshotOf(),
    encode: (snapshot, options) => codec.encode(snapshot, options),
    probeEncrypted: (text) => codec.probe(text).encrypted,
    openText,
    unlockRecovery,
    async commit(snapshot, given, fileName, digest) {
      if ((await chain.runCommit({ snapshot, password: given, fileName, savedDigest: digest })) === null) throw new Error(RECOVERY_NOT_UPDATED)
    },
    adoptSaved(saved) {
      memory.fileBinding = saved.binding
      memory.password = saved.password
      memory.savedDigest = saved.savedDigest
      // Nothing can change the workspace while a save runs, so the saved content is the current one.
      const generation = state().generation + 1
      memory.currentDigest = { digest: saved.savedDigest, generation }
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
    binding: () => memory.fileBinding,
    copyWaiting: () => state().bootstrap === 'unlock',
    password: () => memory.password,
    notice: (text) => app.onNotice(text),
  }
  return createFileFlows(core, () => deps.filePort)
}
