// The page's file operations: each native file command as one promise. Workspace reads and saves reject
// with a typed error (the caller decides what to show); exports always resolve to a result record,
// because a failed export is a message, never a broken flow. Nothing here keeps state.
import type { DesktopBridge } from '../../host/contract/commandMap'
import { normaliseMediaType, workspaceOpenFilter, workspaceSaveFilter, type ExportableMediaType } from '../../host/contract/fileTypes'
import type { CommandError, CommandOutcome, ErrorCode, FileDescriptor } from '../../host/contract/hostTypes'
import { SharedLimits } from '../../engine/limits/sharedLimits'
import { msg } from '../../engine/i18n/messages'
import { errorMessage } from '../../host/services/errorMessage'
import { NAME_RULE, OPEN_FAILED, SAVE_FAILED, WORKSPACE_TOO_LARGE } from './fileFlows'

export const WORKSPACE_EXTENSION = '.stowra'

export const FILE_CHANGED = msg('Другая программа изменила этот файл. Используйте «Сохранить как», чтобы сохранить обе копии.')
export { NAME_RULE, OPEN_FAILED, SAVE_FAILED, WORKSPACE_TOO_LARGE }
export const DIALOG_CANCELLED = 'The user cancelled the file dialog.'

export type FileBridge = Pick<DesktopBridge, 'invoke'>

/** Where the workspace lives: a file the host wrote or read, or a name to propose for a new one. */
export type DesktopBinding = { kind: 'desktop'; ref: string; name: string; contentDigest: string }
export type WorkspaceBinding = DesktopBinding | { kind: 'desktop-new'; name: string }

export interface OpenedWorkspace {
  file: File
  /** Null for a ".json" workspace: it can only be saved under a new name. */
  binding: DesktopBinding | null
}

export type ExportData = string | Uint8Array<ArrayBuffer> | Blob
export interface ExportRequest {
  name: string
  mediaType: ExportableMediaType
  data: ExportData
}
export type ExportResult =
  | { status: 'saved'; displayName: string }
  | { status: 'cancelled' }
  | { status: 'error'; error: CommandError | { code: ErrorCode } }

/** A failed file command, carrying the host's code; the message is a source text. */
export class DesktopFileError extends Error {
  override name = 'DesktopFileError'
  constructor(
    readonly code: ErrorCode,
    message: string,
  ) {
    super(message)
  }
}

function abortError(): DOMException {
  return new DOMException(DIALOG_CANCELLED, 'AbortError')
}

/** The rejection of a failed open, read or save: a dismissed dialog aborts, an error keeps its code. */
export function desktop_file_error(outcome: Exclude<CommandOutcome, { ok: true }>, fallback: string): Error {
  if ('cancelled' in outcome) return abortError()
  const { code } = outcome.error
  const message = code === 'file_changed' ? FILE_CHANGED : code === 'file_too_large' ? WORKSPACE_TOO_LARGE : code === 'disk_full' ? errorMessage(code) : fallback
  return new DesktopFileError(code, message)
}

/** The name typed for "Save as", as a ".stowra" file name; throws the name rule's message. */
export function workspace_file_name(name: string): string {
  const trimmed = name.trim()
  const stem = trimmed.replace(/\.json$/i, '').replace(/\.stowra$/i, '')
  const result = stem + WORKSPACE_EXTENSION
  if (stem.trim() === '' || /[/\\]/.test(trimmed) || result.length > SharedLimits.fileNameMaxLength) {
    throw new DesktopFileError('invalid_name', NAME_RULE)
  }
  return result
}

function bindingOf(descriptor: FileDescriptor): DesktopBinding | null {
  return descriptor.kind === 'stowra' ? { kind: 'desktop', ref: descriptor.ref, name: descriptor.displayName, contentDigest: descriptor.digest } : null
}

export async function read_workspace_handle(bridge: FileBridge, descriptor: FileDescriptor): Promise<OpenedWorkspace> {
  const reply = await bridge.invoke('file_read', { ref: descriptor.ref, maxBytes: SharedLimits.workspaceFileBytes, expectedDigest: descriptor.digest })
  if (!reply.ok) throw desktop_file_error(reply, OPEN_FAILED)
  const read = reply.value
  let text: string
  try {
    text = read.encoding === 'utf-8' ? read.text : new TextDecoder('utf-8', { fatal: true }).decode(read.bytes)
  } catch {
    throw new DesktopFileError('file_corrupt', OPEN_FAILED)
  }
  // The descriptor of the read, which carries the digest of the bytes actually read.
  const file = new File([text], read.descriptor.displayName, { type: 'application/json' })
  return { file, binding: bindingOf(read.descriptor) }
}

export async function pick_workspace_file(bridge: FileBridge): Promise<OpenedWorkspace> {
  const reply = await bridge.invoke('file_open', { purpose: 'workspace', accept: [{ ...workspaceOpenFilter, extensions: [...workspaceOpenFilter.extensions] }], maxBytes: SharedLimits.workspaceFileBytes })
  if (!reply.ok) throw desktop_file_error(reply, OPEN_FAILED)
  return read_workspace_handle(bridge, reply.value)
}

/** The binding of a save under a new name; the host asks where. */
export function choose_save_target(name: string): WorkspaceBinding {
  return { kind: 'desktop-new', name: workspace_file_name(name) }
}

/**
 * Writes the workspace text. Overwriting is guarded by the digest last read or written: the previous
 * binding's when given (the file as this page last knew it), else this binding's.
 */
export async function write_workspace_file(bridge: FileBridge, binding: WorkspaceBinding, text: string, previous?: WorkspaceBinding | null): Promise<DesktopBinding> {
  const target =
    binding.kind === 'desktop'
      ? { kind: 'existing' as const, ref: binding.ref, expectedDigest: previous?.kind === 'desktop' ? previous.contentDigest : binding.contentDigest }
      : { kind: 'new' as const, suggestedName: binding.name, accept: { ...workspaceSaveFilter, extensions: [...workspaceSaveFilter.extensions] } }
  const reply = await bridge.invoke('file_save', { target, content: { kind: 'text', mediaType: 'application/json', text } })
  if (!reply.ok) throw desktop_file_error(reply, SAVE_FAILED)
  const { descriptor } = reply.value
  return { kind: 'desktop', ref: descriptor.ref, name: descriptor.displayName, contentDigest: descriptor.digest }
}

async function bytesOf(data: ExportData): Promise<Uint8Array<ArrayBuffer>> {
  if (typeof data === 'string') return new TextEncoder().encode(data)
  if (data instanceof Uint8Array) return data
  return new Uint8Array(await data.arrayBuffer())
}

export async function export_file(bridge: FileBridge, request: ExportRequest): Promise<ExportResult> {
  const bytes = await bytesOf(request.data)
  const reply = await bridge.invoke('file_export', { suggestedName: request.name, content: { kind: 'bytes', mediaType: request.mediaType, bytes } })
  if (reply.ok) return { status: 'saved', displayName: reply.value.descriptor.displayName }
  if ('cancelled' in reply) return { status: 'cancelled' }
  return { status: 'error', error: reply.error }
}

export function export_json_text(bridge: FileBridge, text: string, name: string): Promise<ExportResult> {
  return export_file(bridge, { name, mediaType: 'application/json', data: text })
}

export async function export_blob(bridge: FileBridge, blob: Blob, name: string): Promise<ExportResult> {
  const mediaType = normaliseMediaType(blob.type)
  if (mediaType === null) return { status: 'error', error: { code: 'unsupported' } }
  return export_file(bridge, { name, mediaType, data: blob })
}

export interface PdfDocument {
  output(type: 'arraybuffer'): ArrayBuffer
}
