// A recovery store double that follows the native revision rules: a commit lands only over the newest
// revision (else recovery_conflict with currentRevision), revisions grow by one, and a read gives the
// newest record with its envelope. It can lose a reply after applying or before applying a commit, and
// hold back a read or a commit, to drive the protocol's reconciliation and a slow disk.
import type { RecoveryCommitRecord, RecoveryRead } from '../../host/bridge/desktopBridge'
import type { CommandOutcome } from '../../host/contract/hostTypes'
import type { RecoveryPort } from '../../session/recovery/recoveryPort'

export interface StoredCopy extends RecoveryCommitRecord {
  revision: number
}

export class FakeRecoveryStore implements RecoveryPort {
  copy: StoredCopy | null = null
  commits: { record: RecoveryCommitRecord; expectedRevision: number | null }[] = []
  /** The next commit is applied but its reply never arrives. */
  loseReplyAfterApply = false
  /** The next commit is not applied and its reply never arrives. */
  loseReplyBeforeApply = false
  /** Reads wait until released. */
  holdReads = false
  /** Commits wait until released, as on a busy disk. */
  holdCommits = false
  /** Each commit takes this long, as the shell's durable commits do on a real disk. */
  commitDelayMs = 0
  readStatus: 'ready' | 'missing' | 'corrupt' | 'locked' | 'unavailable' | null = null
  /** The store can be read but not written, as on a read-only folder: a read shows the copy as "unavailable" and every commit fails. */
  readOnly = false
  original: { bytes: number } | null = null
  readError: unknown = undefined
  /** Every commit fails with this code (a full disk, say) until it is set back to null. */
  commitError: string | null = null
  exported: string[] = []
  exportedTexts: string[] = []
  /** What the save dialog of the next exports answers: a name the user typed, or a refusal; else the suggested name. */
  exportAnswers: ({ name: string } | { error: string } | 'cancelled')[] = []
  private held: (() => void)[] = []
  private heldCommits: (() => void)[] = []

  releaseReads(): void {
    this.holdReads = false
    for (const release of this.held.splice(0)) release()
  }

  releaseCommits(): void {
    this.holdCommits = false
    for (const release of this.heldCommits.splice(0)) release()
  }

  async read(): Promise<RecoveryRead> {
    if (this.holdReads) await new Promise<void>((resolve) => this.held.push(resolve))
    const status = this.readStatus ?? (this.readOnly ? 'unavailable' : this.copy ? 'ready' : 'missing')
    const record = (status === 'ready' || this.readOnly) && this.copy ? { ...this.copy } : null
    const result: RecoveryRead['result'] = { status, record }
    if (this.readError !== undefined) result.error = this.readError
    return { result, original: this.original }
  }

  async commit(record: RecoveryCommitRecord, expectedRevision: number | null): Promise<CommandOutcome<{ revision: number }>> {
    this.commits.push({ record, expectedRevision })
    if (this.holdCommits) await new Promise<void>((resolve) => this.heldCommits.push(resolve))
    if (this.commitDelayMs > 0) await new Promise<void>((resolve) => setTimeout(resolve, this.commitDelayMs))
    if (this.loseReplyBeforeApply) {
      this.loseReplyBeforeApply = false
      throw new Error('connection lost')
    }
    if (this.readOnly) return { ok: false, error: { code: 'recovery_unavailable' } }
    if (this.commitError !== null) return { ok: false, error: { code: this.commitError } } as CommandOutcome<{ revision: number }>
    const current = this.copy?.revision ?? null
    if (expectedRevision !== current) return { ok: false, error: { code: 'recovery_conflict', detail: { currentRevision: current } } }
    this.copy = { ...record, revision: (current ?? 0) + 1 }
    if (this.loseReplyAfterApply) {
      this.loseReplyAfterApply = false
      throw new Error('connection lost')
    }
    return { ok: true, value: { revision: this.copy.revision } }
  }

  async exportOriginal(suggestedName: string): Promise<CommandOutcome> {
    this.exported.push(suggestedName)
    return this.exportAnswer(`${suggestedName}.qvxr`)
  }

  // The host's workspace save offers the suggested name with the workspace extension.
  async saveWorkspaceCopy(suggestedName: string, text: string): Promise<CommandOutcome> {
    this.exported.push(suggestedName)
    this.exportedTexts.push(text)
    return this.exportAnswer(`${suggestedName.replace(/\.(stowra|json)$/i, '')}.stowra`)
  }

  private exportAnswer(offered: string): CommandOutcome {
    const answer = this.exportAnswers.shift() ?? { name: offered }
    if (answer === 'cancelled') return { ok: false, cancelled: true }
    if ('error' in answer) return { ok: false, error: { code: answer.error as 'internal' } }
    const descriptor = { ref: 'e'.repeat(32), displayName: answer.name, size: 1, digest: 'f'.repeat(64), modifiedAt: null, kind: 'other' as const }
    return { ok: true, value: { descriptor, delivery: 'durable' } }
  }

  /** Another writer commits its own copy. */
  foreignCommit(): void {
    const revision = (this.copy?.revision ?? 0) + 1
    this.copy = { fileName: 'other.stowra', savedDigest: null, savedAt: '2026-01-01T00:00:00.000Z', envelope: this.copy?.envelope ?? '{}', revision }
  }
}
