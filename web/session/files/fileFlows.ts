// The workspace controller's open and save flows: a workspace file picked, read or handed over is opened
// through the same restore as the recovery copy; a save writes the file, then commits the recovery copy
// with the written file's name and digest. Every step runs on the controller's own state (the core), so
// the recovery copy always names the file the user last saved.
import { msg } from '../../engine/i18n/messages'
import { errorMessage, SAVE_RUNNING } from '../../host/services/errorMessage'
import { SharedLimits } from '../../engine/limits/sharedLimits'
import { content_digest } from '../../engine/workspace/contentDigest'
import { FILE_TOO_LARGE as WORKSPACE_TOO_LARGE } from '../../engine/workspace/messages'
import type { WorkspaceSnapshot } from '../../engine/workspace/snapshot'
import type { WorkspaceFilePanel } from './dialogs'
import type { ExportResult } from './fileOperations'

export const OPEN_FAILED = msg('Не удалось открыть рабочее пространство.')
export const SAVE_FAILED = msg('Не удалось сохранить рабочее пространство.')
export const NOTHING_TO_SAVE = msg('Ничего не сохранено: копию восстановления не удалось прочитать, и сохранять пока нечего. Откройте другой файл или начните новый сеанс.')
export const NAME_RULE = msg('Введите имя файла .stowra без пути к папке.')
export const PASSWORDS_RULE = msg('Введите совпадающие пароли длиной не менее 8 символов.')
export const KEY_NEEDS_ENCRYPTION = msg('API-ключ можно сохранить только в зашифрованном файле.')
export const WORKSPACE_OPENED = msg('Рабочее пространство открыто.')
export const WORKSPACE_SAVED = msg('Рабочее пространство сохранено в ваш файл.')
export const RECOVERY_NOT_UPDATED = msg('Не удалось обновить копию восстановления.')
// A toast is one text of the dictionaries, so the saved file and the copy's problem are said in one.
export const FILE_SAVED_COPY_NOT_UPDATED = msg('Файл сохранён. Не удалось обновить копию восстановления.')
const FILE_SAVED_COPY_UNCONFIRMED = msg('Файл сохранён. Соединение прервано. Результат запроса пока не подтверждён.')
// The recovery copy's own text for a commit whose reply was lost, said again where a save meets it.
const RECOVERY_UNCONFIRMED = msg('Соединение прервано. Результат запроса пока не подтверждён.')

export { WORKSPACE_TOO_LARGE }

// A save refused meanwhile says it is a save that is still being written, not a change to try again.
export const SAVE_WAIT = errorMessage(SAVE_RUNNING)

/** A file the host read or wrote, with the digest of its bytes; what a plain "Save" overwrites. */
export interface FileBinding {
  kind: 'desktop'
  ref: string
  name: string
  contentDigest: string
}

export interface FileDescriptorLike {
  ref: string
  displayName: string
  digest: string
}

export interface OpenedFile {
  file: File
  binding: FileBinding | null
}

/** The page file operations the flows use; absent where the host has no file dialogs. */
export interface WorkspaceFilePort {
  pick(): Promise<OpenedFile>
  read(descriptor: FileDescriptorLike): Promise<OpenedFile>
  /** Writes to the binding, or through the save dialog under a new name; guarded by `previous`'s digest. */
  write(target: FileBinding | { kind: 'desktop-new'; name: string }, text: string, previous: FileBinding | null): Promise<FileBinding>
  /** The ".stowra" name for a typed name; throws the name rule. */
  fileName(name: string): string
  /** Saves a finished file (a project, a cargo table) through the host's export dialog. */
  exportBlob(blob: Blob, name: string): Promise<ExportResult>
}

export type FlowOutcome = { status: 'opened' | 'locked' | 'saved' | 'cancelled'; code?: string } | { status: 'error'; code: string }

export interface SaveRequest {
  encrypt: boolean
  includeKey: boolean
  password: string | null
  confirmation: string | null
  /** The name typed in the save panel; the current file name when absent. */
  name?: string
}

export interface FlowState {
  busy: boolean
  committing: boolean
  saveAs: boolean
  pending: { text: string; name: string; binding?: FileBinding | null; recovery: unknown } | null
  fileName: string
  encrypted: boolean
  includeSecrets: boolean
  recoveryBlocked: boolean
  unconfirmed: boolean
  error: string | null
}

/** What the flows may read and change of the controller. */
export interface FlowCore {
  state(): FlowState
  /** Changes the state; `panel` shows a workspace file panel, or closes it (null). */
  set(patch: Partial<FlowState> & { panel?: WorkspaceFilePanel | null }): void
  inFlight(): number
  snapshot(): WorkspaceSnapshot
  encode(snapshot: WorkspaceSnapshot, options: { password?: string; includeSecrets?: boolean }): Promise<string>
  probeEncrypted(text: string): boolean
  /**
   * Decodes, commits as the recovery copy and restores an opened file; rejects with nothing changed. False,
   * with nothing changed, when the user keeps the recovery copy that waits for its password.
   */
  openText(text: string, password: string | null, name: string, binding: FileBinding | null): Promise<boolean>
  unlockRecovery(password: string): Promise<boolean>
  /** Commits the saved content as the recovery copy. */
  commit(snapshot: WorkspaceSnapshot, password: string | null, fileName: string, savedDigest: string): Promise<void>
  /** Takes on what a written file is: binding, protection, password, digest and name. */
  adoptSaved(saved: { binding: FileBinding; password: string | null; encrypted: boolean; includeSecrets: boolean; savedDigest: string; snapshot: WorkspaceSnapshot; committed: boolean }): void
  binding(): FileBinding | null
  /** An encrypted recovery copy still waits for its password (nothing has replaced it yet). */
  copyWaiting(): boolean
  password(): string | null
  notice(text: string): void
}

function isAbort(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError'
}

/** The code of a failed file command; other failures have none. */
function fileCommandCode(error: unknown): string | null {
  if (typeof error !== 'object' || error === null) return null
  const { name, code } = error as { name?: unknown; code?: unknown }
  return (name === 'DesktopFileError' || name === 'DesktopCodecError') && typeof code === 'string' ? code : null
}

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback
}

// The flows sit below the recovery copy that commits for them, so its conflict is known by its name, as the
// host's file errors are.
function flowCode(error: unknown, fallback: string): string {
  if (typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'WorkspaceRecoveryConflict') return 'recovery_conflict'
  return fileCommandCode(error) ?? fallback
}

export function createFileFlows(core: FlowCore, port: () => WorkspaceFilePort | null, fallbackPicker?: () => void) {
  let rememberedName: string | null = null
  let leaveWaiter: ((outcome: FlowOutcome) => void) | null = null
  // The encrypted recovery copy an encrypted file was put in front of: it waits again once that file is
  // given up, so neither edits nor the autosave can reach the store before its password is entered.
  let copyBehind: FlowState['pending'] = null

  const unusable = () => core.state().recoveryBlocked || core.state().unconfirmed
  const occupied = () => core.state().busy || core.inFlight() > 0

  function answerLeave(outcome: FlowOutcome): void {
    const waiter = leaveWaiter
    leaveWaiter = null
    waiter?.(outcome)
  }

  function putBackName(): void {
    if (rememberedName !== null) core.set({ fileName: rememberedName })
    rememberedName = null
  }

  function proposedName(): string {
    try {
      return port()?.fileName(core.state().fileName) ?? core.state().fileName
    } catch {
      return 'workspace.stowra'
    }
  }

  async function receiveFile(file: File, binding: FileBinding | null): Promise<FlowOutcome> {
    if (file.size > SharedLimits.workspaceFileBytes) {
      core.set({ error: WORKSPACE_TOO_LARGE, panel: 'manage' })
      return { status: 'error', code: 'file_too_large' }
    }
    core.set({ busy: true, error: null })
    try {
      const text = await file.text()
      if (core.probeEncrypted(text)) {
        const waiting = core.state().pending
        if (waiting !== null && waiting.recovery !== null) copyBehind = waiting
        core.set({ pending: { text, name: file.name, binding, recovery: null }, panel: 'unlock' })
        return { status: 'locked' }
      }
      return (await core.openText(text, null, file.name, binding)) ? { status: 'opened' } : { status: 'cancelled' }
    } catch (error) {
      core.set({ error: messageOf(error, OPEN_FAILED), panel: core.state().pending ? 'unlock' : 'manage' })
      return { status: 'error', code: flowCode(error, 'invalid_request') }
    } finally {
      core.set({ busy: false })
    }
  }

  async function openDescriptor(descriptor: FileDescriptorLike): Promise<FlowOutcome> {
    if (occupied()) return { status: 'error', code: SAVE_RUNNING }
    const files = port()
    if (!files) return { status: 'error', code: 'unsupported' }
    let opened: OpenedFile
    try {
      opened = await files.read(descriptor)
    } catch (error) {
      if (isAbort(error)) return { status: 'cancelled' }
      core.set({ error: messageOf(error, OPEN_FAILED), panel: 'manage' })
      return { status: 'error', code: flowCode(error, 'internal') }
    }
    return receiveFile(opened.file, opened.binding)
  }

  /** Picks a file to open; the caller has asked about unsaved changes. */
  async function open(): Promise<FlowOutcome> {
    if (core.state().busy) return { status: 'cancelled' }
    const files = port()
    if (!files) {
      fallbackPicker?.()
      return { status: 'cancelled', code: 'browser_input' }
    }
    let opened: OpenedFile
    try {
      opened = await files.pick()
    } catch (error) {
      if (isAbort(error)) return { status: 'cancelled' }
      core.set({ error: messageOf(error, OPEN_FAILED), panel: 'manage' })
      return { status: 'error', code: flowCode(error, 'internal') }
    }
    return receiveFile(opened.file, opened.binding)
  }

  async function unlock(password: string): Promise<boolean> {
    const pending = core.state().pending
    if (!pending || core.state().busy) return false
    if (pending.recovery !== null) return core.unlockRecovery(password)
    core.set({ busy: true, error: null })
    try {
      if (await core.openText(pending.text, password, pending.name, pending.binding ?? null)) {
        copyBehind = null
        return true
      }
      // The user kept the waiting copy: it asks for its password again, as before the file was chosen.
      core.set({ pending: copyBehind, panel: 'unlock' })
      copyBehind = null
      return false
    } catch (error) {
      if (!isAbort(error)) core.set({ error: messageOf(error, OPEN_FAILED), panel: 'unlock' })
      return false
    } finally {
      core.set({ busy: false })
    }
  }

  function canSaveAtOnce(): boolean {
    const s = core.state()
    return core.binding() !== null && (!s.encrypted || core.password() !== null)
  }

  function plainSave(): Promise<FlowOutcome> {
    const s = core.state()
    const password = core.password()
    return save({ encrypt: s.encrypted, includeKey: s.includeSecrets, password, confirmation: password })
  }

  function requestSave(saveAs: boolean): void {
    if (core.state().busy) return
    let asNew = saveAs
    if (unusable()) {
      asNew = true
      rememberedName ??= core.state().fileName
    }
    if (core.inFlight() > 0) {
      core.set({ panel: 'manage', error: SAVE_WAIT })
      return
    }
    if (!asNew && canSaveAtOnce()) {
      core.set({ saveAs: false })
      void plainSave()
      return
    }
    // Without a binding (a new file, an older ".json" one, or a file whose handle ended with the last run)
    // the panel asks first: its encryption and key choices are offered nowhere else.
    core.set({ panel: 'save', saveAs: asNew, error: null, fileName: proposedName() })
  }

  function finish(outcome: FlowOutcome): FlowOutcome {
    answerLeave(outcome)
    return outcome
  }

  function refuse(message: string, code: string): FlowOutcome {
    core.set({ error: message, panel: 'save' })
    return finish({ status: 'error', code })
  }

  async function save(request: SaveRequest): Promise<FlowOutcome> {
    if (occupied()) {
      // A press that lands while the automatic copy is written says so in the panel instead of doing nothing.
      if (!core.state().busy) core.set({ error: SAVE_WAIT })
      return { status: 'error', code: SAVE_RUNNING }
    }
    const files = port()
    if (!files) return refuse(SAVE_FAILED, 'unsupported')
    const usable = !unusable()
    const previous = core.binding()
    const reuse = usable && !core.state().saveAs && previous !== null ? previous : null
    let name: string
    try {
      name = reuse ? reuse.name : files.fileName(request.name ?? core.state().fileName)
    } catch {
      return refuse(NAME_RULE, 'invalid_name')
    }
    const password = request.encrypt ? request.password : null
    if (request.encrypt) {
      const length = password?.length ?? 0
      if (length < SharedLimits.filePasswordMinLength || length > SharedLimits.filePasswordMaxLength || password !== request.confirmation) {
        return refuse(PASSWORDS_RULE, 'invalid_request')
      }
    } else if (request.includeKey) {
      return refuse(KEY_NEEDS_ENCRYPTION, 'invalid_request')
    }
    core.set({ busy: true, committing: true, error: null })
    let written: FileBinding
    let snapshot: WorkspaceSnapshot
    let digest: string
    try {
      snapshot = core.snapshot()
      const envelope = await core.encode(snapshot, password === null ? {} : { password, includeSecrets: request.includeKey })
      digest = await content_digest(snapshot)
      written = await files.write(reuse ?? { kind: 'desktop-new', name }, envelope, reuse)
    } catch (error) {
      core.set({ busy: false, committing: false })
      if (isAbort(error)) {
        if (!usable) {
          putBackName()
          core.set({ panel: 'manage' })
        }
        return finish({ status: 'cancelled' })
      }
      const code = fileCommandCode(error)
      const message = usable ? messageOf(error, SAVE_FAILED) : code !== null ? messageOf(error, SAVE_FAILED) : SAVE_FAILED
      return refuse(message, code ?? 'write_failed')
    }
    // The file is written: whatever happens to the recovery copy now, the page must know the file as it is
    // on disk, or the next save would be refused as a change by another program.
    const saved = { binding: written, password, encrypted: password !== null, includeSecrets: password !== null && request.includeKey, savedDigest: digest, snapshot }
    try {
      if (!usable) {
        core.adoptSaved({ ...saved, committed: false })
        putBackName()
        const problem = core.state().unconfirmed ? RECOVERY_UNCONFIRMED : RECOVERY_NOT_UPDATED
        core.set({ panel: 'manage', error: problem })
        core.notice(core.state().unconfirmed ? FILE_SAVED_COPY_UNCONFIRMED : FILE_SAVED_COPY_NOT_UPDATED)
        return finish({ status: 'saved' })
      }
      let committed = true
      try {
        await core.commit(snapshot, password, written.name, digest)
      } catch {
        committed = false
      }
      core.adoptSaved({ ...saved, committed })
      core.set({ panel: null, saveAs: false })
      core.notice(committed ? WORKSPACE_SAVED : FILE_SAVED_COPY_NOT_UPDATED)
      return finish({ status: 'saved' })
    } finally {
      core.set({ busy: false, committing: false })
    }
  }

  function saveForLeave(): Promise<FlowOutcome> {
    if (unusable()) return Promise.resolve({ status: 'error', code: 'recovery_unavailable' })
    if (occupied()) return Promise.resolve({ status: 'error', code: SAVE_RUNNING })
    if (canSaveAtOnce()) {
      core.set({ saveAs: false })
      return plainSave()
    }
    answerLeave({ status: 'cancelled' })
    core.set({ panel: 'save', saveAs: false, error: null, fileName: proposedName() })
    return new Promise((resolve) => {
      leaveWaiter = resolve
    })
  }

  /**
   * Saves the workspace to a new file that the save panel asks for, proposing `name` (the host's dialog opens
   * beside the file last opened or saved); the file the workspace is bound to is never written. Answers with
   * the save, or "cancelled" when the panel is closed or another request replaces it.
   */
  function saveToNewFile(name: string): Promise<FlowOutcome> {
    if (unusable()) return Promise.resolve({ status: 'error', code: 'recovery_unavailable' })
    if (occupied()) return Promise.resolve({ status: 'error', code: SAVE_RUNNING })
    answerLeave({ status: 'cancelled' })
    let proposed: string
    try {
      proposed = port()?.fileName(name) ?? name
    } catch {
      proposed = proposedName()
    }
    core.set({ panel: 'save', saveAs: true, error: null, fileName: proposed })
    return new Promise((resolve) => {
      leaveWaiter = resolve
    })
  }

  function show(): void {
    core.set({ panel: core.state().pending ? 'unlock' : 'manage' })
  }

  function close(): void {
    const s = core.state()
    if (s.busy || (s.pending !== null && s.pending.recovery !== null)) return
    if (s.recoveryBlocked) {
      putBackName()
      // Why a save found nothing was said for the panel asked for: it goes with the panel, not into the copy's notice.
      core.set({ panel: 'manage', ...(s.error === NOTHING_TO_SAVE ? { error: null } : {}) })
      return
    }
    const behind = core.copyWaiting() ? copyBehind : null
    copyBehind = null
    core.set({ panel: behind ? 'unlock' : null, pending: behind, saveAs: false, error: null })
    answerLeave({ status: 'cancelled' })
  }

  return { receiveFile, openDescriptor, open, unlock, requestSave, save, saveForLeave, saveToNewFile, show, close }
}
