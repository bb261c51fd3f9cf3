// The page's one way to the desktop host: command calls, host events, and the
// native ports built on them. IPC frames stay inside this module; callers pass
// and receive plain records with text or byte contents.
import { desktopEvents } from './desktop_events'
import type { BridgeVersion, CommandOutcome } from './host_types'
import { ipcFrameCodec } from './ipc_frame'
import { findHostRuntime, type HostArgs, type HostEventMessage, type HostRuntime } from './host_runtime'
import { SharedLimits } from './shared_limits'

export interface FrameCodec {
  encodeFrame(header: unknown, payload: Uint8Array): Uint8Array
  decodeFrame(body: Uint8Array | ArrayBuffer): { header: unknown; payload: Uint8Array }
}

export type Unsubscribe = () => Promise<void>

export interface DesktopBridge {
  invoke<T = unknown>(command: string, record?: unknown): Promise<T>
  listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unsubscribe>
}

export type FileContent =
  | { kind: 'text'; mediaType: string; text: string }
  | { kind: string; mediaType: string; bytes: Uint8Array }

export interface RecoveryReadResult {
  status: string
  record: (Record<string, unknown> & { envelope: string }) | null
  [member: string]: unknown
}

export interface RecoveryRead {
  result: RecoveryReadResult
  original: { bytes: number } | null
}

export interface RecoveryCommitRecord {
  fileName: string
  savedDigest: string | null
  savedAt: string
  envelope: string
}

export interface NativePorts {
  bridge: DesktopBridge
  version: BridgeVersion
  readRecovery(): Promise<RecoveryRead>
  /** `envelopeUtf8`, when given, is the envelope's UTF-8 already written by its encoder. */
  commitRecovery(record: RecoveryCommitRecord, expectedRevision: number | null, envelopeUtf8?: Uint8Array): Promise<CommandOutcome<{ revision: number }>>
  exportRecoveryOriginal(suggestedName: string): Promise<CommandOutcome>
  subscribeFileOpened(handler: (payload: unknown) => void): () => void
}

const utf8 = new TextEncoder()

function strictUtf8(bytes: Uint8Array): string {
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes)
}

export function invokeHost(runtime: HostRuntime, command: string, args: HostArgs): Promise<unknown> {
  return runtime.invoke(command, args)
}

export interface ListenOptions {
  target?: string | { kind: string; label?: string }
}

function listenTarget(option: ListenOptions['target']): { kind: string; label?: string } {
  if (typeof option === 'string') return { kind: 'AnyLabel', label: option }
  if (option && typeof option === 'object') return option
  return { kind: 'Any' }
}

export async function unlistenHostEvent(runtime: HostRuntime, event: string, eventId: number): Promise<void> {
  runtime.unregisterListener(event, eventId)
  await runtime.invoke('plugin:event|unlisten', { event, eventId })
}

export async function listenHostEvent(
  runtime: HostRuntime,
  event: string,
  handler: (message: HostEventMessage) => void,
  options: ListenOptions = {},
): Promise<Unsubscribe> {
  const handlerId = runtime.registerCallback(handler)
  let eventId: number
  try {
    eventId = (await runtime.invoke('plugin:event|listen', { event, target: listenTarget(options.target), handler: handlerId })) as number
  } catch (error) {
    runtime.unregisterCallback(handlerId)
    throw error
  }
  let removed = false
  return async () => {
    if (removed) return
    removed = true
    runtime.unregisterCallback(handlerId)
    await unlistenHostEvent(runtime, event, eventId)
  }
}

function contentPayload(content: FileContent): Uint8Array {
  return content.kind === 'text' && 'text' in content ? utf8.encode(content.text) : (content as { bytes: Uint8Array }).bytes
}

function contentHead(content: FileContent): { kind: string; mediaType: string } {
  return { kind: content.kind, mediaType: content.mediaType }
}

function asRecord(value: unknown): Record<string, unknown> {
  return value && typeof value === 'object' ? (value as Record<string, unknown>) : {}
}

function replyBytes(reply: unknown): Uint8Array | ArrayBuffer {
  if (reply instanceof Uint8Array || reply instanceof ArrayBuffer) return reply
  throw new Error('Malformed desktop response.')
}

// The reply to file_read is a frame whose header is the outcome; the file's
// bytes follow it. The payload is a view of the received buffer, so bytes that
// the caller keeps are copied.
function readFileReply(frames: FrameCodec, reply: unknown): CommandOutcome {
  const { header, payload } = frames.decodeFrame(replyBytes(reply))
  const outcome = header as CommandOutcome<{ descriptor: unknown; encoding: string }>
  if (!outcome || outcome.ok !== true) return outcome
  const { descriptor, encoding } = asRecord(outcome.value) as { descriptor: unknown; encoding: string }
  const value =
    encoding === 'utf-8' ? { descriptor, encoding, text: strictUtf8(payload) } : { descriptor, encoding, bytes: payload.slice() }
  return { ok: true, value }
}

function readRecoveryReply(frames: FrameCodec, reply: unknown): RecoveryRead {
  const { header, payload } = frames.decodeFrame(replyBytes(reply))
  const { original, originalBytes, record, ...rest } = asRecord(header)
  const result: RecoveryReadResult = {
    ...(rest as { status: string }),
    record: record === null || record === undefined ? null : { ...asRecord(record), envelope: strictUtf8(payload) },
  }
  return { result, original: original && typeof originalBytes === 'number' ? { bytes: originalBytes } : null }
}

// The recovery calls need the raw reply, which invoke does not hand out; the
// ports of a bridge reach them through this map.
const framedCallsOf = new WeakMap<DesktopBridge, Pick<NativePorts, 'readRecovery' | 'commitRecovery'>>()

export function createDesktopBridge(
  runtime: HostRuntime | null = findHostRuntime(),
  frames: FrameCodec = ipcFrameCodec,
): DesktopBridge {
  if (!runtime) throw new Error('Desktop host runtime is not available.')
  const host = runtime

  const readRecovery = async (): Promise<RecoveryRead> => readRecoveryReply(frames, await invokeHost(host, 'recovery_read', {}))

  const commitRecovery = async (record: RecoveryCommitRecord, expectedRevision: number | null, envelopeUtf8?: Uint8Array) => {
    const { envelope, ...head } = record
    return (await invokeHost(
      host,
      'recovery_commit',
      frames.encodeFrame({ record: head, expectedRevision }, envelopeUtf8 ?? utf8.encode(envelope)),
    )) as CommandOutcome<{ revision: number }>
  }

  const invoke = async (command: string, record?: unknown): Promise<unknown> => {
    const input = asRecord(record)
    switch (command) {
      case 'file_read':
        return readFileReply(frames, await invokeHost(host, command, { input: record }))
      case 'file_save': {
        const content = input.content as FileContent
        const head = { target: input.target, content: contentHead(content) }
        return invokeHost(host, command, frames.encodeFrame(head, contentPayload(content)))
      }
      case 'file_export': {
        const content = input.content as FileContent
        const head = { suggestedName: input.suggestedName, content: contentHead(content) }
        return invokeHost(host, command, frames.encodeFrame(head, contentPayload(content)))
      }
      case 'recovery_read':
        return (await readRecovery()).result
      case 'recovery_commit':
        return commitRecovery(input.record as RecoveryCommitRecord, (input.expectedRevision ?? null) as number | null)
      default:
        return invokeHost(host, command, record === undefined ? {} : { input: record })
    }
  }

  const bridge: DesktopBridge = {
    invoke: invoke as DesktopBridge['invoke'],
    listen: (event, handler) => listenHostEvent(host, event, (message) => handler(message.payload as never)),
  }
  framedCallsOf.set(bridge, { readRecovery, commitRecovery })
  return bridge
}

export async function createNativePorts(bridge: DesktopBridge, version: BridgeVersion): Promise<NativePorts> {
  const framed = framedCallsOf.get(bridge)
  if (!framed) throw new TypeError('Native ports need a bridge made by createDesktopBridge.')
  const buffered: unknown[] = []
  const subscribers = new Set<(payload: unknown) => void>()

  // Subscribed before the host is told the page is attached, so that files the
  // host releases at that moment wait here until the planner subscribes.
  await bridge.listen(desktopEvents.fileOpened, (payload) => {
    if (subscribers.size === 0) {
      if (buffered.length < SharedLimits.openQueueMax) buffered.push(payload)
      return
    }
    for (const subscriber of [...subscribers]) subscriber(payload)
  })

  return {
    bridge,
    version,
    readRecovery: framed.readRecovery,
    commitRecovery: framed.commitRecovery,
    exportRecoveryOriginal: (suggestedName) => bridge.invoke('recovery_export_original', { suggestedName }),
    subscribeFileOpened(handler) {
      subscribers.add(handler)
      for (const payload of buffered.splice(0)) handler(payload)
      return () => {
        subscribers.delete(handler)
      }
    },
  }
}
