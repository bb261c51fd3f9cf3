// The page's one way to the desktop host: command calls, host events, and the
// native ports built on them. Each call is checked against the command map: a
// request record that does not match its schema is not sent, and a reply that
// does not match its schema is refused. IPC frames stay inside this module;
// callers pass and receive plain records with text or byte contents.
import type { z } from '../../engine/core/zodSetup'
import {
  commandMap,
  DesktopCommandError,
  readRecoveryFrame,
  type CommandName,
  type CommandReply,
  type CommandSpec,
  type DesktopBridge,
  type RecoveryCommitRecord,
  type RecoveryRead,
  type Unsubscribe,
} from '../contract/commandMap'
import { desktopEvents } from '../contract/desktopEvents'
import type { BridgeVersion } from '../contract/hostTypes'
import { ipcFrameCodec } from './ipcFrame'
import { findHostRuntime, type HostArgs, type HostEventMessage, type HostRuntime } from './hostRuntime'
import { SharedLimits } from '../../engine/limits/sharedLimits'

export { DesktopCommandError, type DesktopBridge, type Unsubscribe } from '../contract/commandMap'
export type { FileContent, RecoveryCommitRecord, RecoveryRead, RecoveryReadResult } from '../contract/commandMap'

export interface FrameCodec {
  encodeFrame(header: unknown, payload: Uint8Array): Uint8Array
  decodeFrame(body: Uint8Array | ArrayBuffer): { header: unknown; payload: Uint8Array }
}

export interface NativePorts {
  bridge: DesktopBridge
  version: BridgeVersion
  readRecovery(): Promise<RecoveryRead>
  commitRecovery(record: RecoveryCommitRecord, expectedRevision: number | null): Promise<CommandReply<'recovery_commit'>>
  exportRecoveryOriginal(suggestedName: string): Promise<CommandReply<'recovery_export_original'>>
  subscribeFileOpened(handler: (payload: unknown) => void): () => void
}

type AnySpec = CommandSpec<unknown, unknown, unknown>

function mismatchPlaces(error: z.ZodError): string {
  const places = error.issues.map((issue) => (issue.path.length === 0 ? '(root)' : issue.path.map(String).join('.')))
  return [...new Set(places)].slice(0, 5).join(', ')
}

function checkedInput(command: CommandName, spec: AnySpec, input: unknown): unknown {
  if (!spec.input) return undefined
  const parsed = spec.input.safeParse(input)
  if (parsed.success) return parsed.data
  throw new DesktopCommandError(command, 'invalid_request', `Desktop request ${command} does not match its record at ${mismatchPlaces(parsed.error)}.`)
}

function checkedReply(command: CommandName, spec: AnySpec, reply: unknown): unknown {
  const parsed = spec.reply.safeParse(reply)
  if (parsed.success) return parsed.data
  throw new DesktopCommandError(command, 'internal', `Desktop reply to ${command} does not match its record at ${mismatchPlaces(parsed.error)}.`)
}

function replyBytes(reply: unknown): Uint8Array | ArrayBuffer {
  if (reply instanceof Uint8Array || reply instanceof ArrayBuffer) return reply
  throw new Error('Malformed desktop response.')
}

function hostArgs(spec: AnySpec, input: unknown, frames: FrameCodec): HostArgs {
  switch (spec.request.form) {
    case 'frame': {
      const { header, payload } = spec.request.frame(input)
      return frames.encodeFrame(header, payload)
    }
    case 'plain':
      return input as Record<string, unknown>
    case 'input':
      return input === undefined ? {} : { input }
  }
}

/**
 * One checked call: the record is checked and encoded as the map says, the
 * reply (or the reply frame's header) is checked, then read into what callers
 * receive. A decoder other than the map's may read the checked header, for the
 * ports that need more of a framed reply than invoke hands out.
 */
async function callHost<H, R>(
  runtime: HostRuntime,
  frames: FrameCodec,
  command: CommandName,
  input: unknown,
  read?: (header: H, payload: Uint8Array) => R,
): Promise<R> {
  const spec = commandMap[command] as unknown as AnySpec
  const args = hostArgs(spec, checkedInput(command, spec, input), frames)
  const reply = await runtime.invoke(command, args)
  if (spec.decode.form === 'json') return checkedReply(command, spec, reply) as R
  const { header, payload } = frames.decodeFrame(replyBytes(reply))
  const checked = checkedReply(command, spec, header) as H
  return read ? read(checked, payload) : (spec.decode.read(checked, payload) as R)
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
  await callHost(runtime, ipcFrameCodec, 'plugin:event|unlisten', { event, eventId })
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
    eventId = await callHost<number, number>(runtime, ipcFrameCodec, 'plugin:event|listen', {
      event,
      target: listenTarget(options.target),
      handler: handlerId,
    })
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

// The recovery read of the ports needs the original's members, which invoke
// does not hand out; the ports of a bridge reach it through this map.
const readRecoveryOf = new WeakMap<DesktopBridge, () => Promise<RecoveryRead>>()

export function createDesktopBridge(
  runtime: HostRuntime | null = findHostRuntime(),
  frames: FrameCodec = ipcFrameCodec,
): DesktopBridge {
  if (!runtime) throw new Error('Desktop host runtime is not available.')
  const host = runtime

  const bridge: DesktopBridge = {
    invoke: (command, ...input) => callHost(host, frames, command, input[0]),
    listen: (event, handler) => listenHostEvent(host, event, (message) => handler(message.payload as never)),
  }
  readRecoveryOf.set(bridge, () => callHost(host, frames, 'recovery_read', undefined, readRecoveryFrame))
  return bridge
}

export async function createNativePorts(bridge: DesktopBridge, version: BridgeVersion): Promise<NativePorts> {
  const readRecovery = readRecoveryOf.get(bridge)
  if (!readRecovery) throw new TypeError('Native ports need a bridge made by createDesktopBridge.')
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
    readRecovery,
    commitRecovery: (record, expectedRevision) => bridge.invoke('recovery_commit', { record, expectedRevision }),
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
