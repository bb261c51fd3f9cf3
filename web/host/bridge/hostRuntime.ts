// The page runtime that the native shell injects into the web view at document
// start, and that only the desktop bridge talks to. The browser tests install a
// scripted double of the same object (web/tests/browser/scripted_host.js).
//
// The contract, as both sides implement it (the shell's side is
// src/platform/page_runtime.js):
// - invoke(command, args): POSTs to ipc://localhost/<command>. args is a JSON
//   object (sent as JSON) or a byte array (sent raw as an IPC frame). Resolves
//   to the parsed JSON reply, or to the reply bytes (an ArrayBuffer) when the
//   reply is a frame. A bridge-level refusal (any non-200 reply) rejects with
//   an Error whose message is the refusal text.
// - registerCallback(fn, once): keeps fn under a fresh numeric id and returns
//   the id; once=true forgets it after its first call.
// - unregisterCallback(id): forgets a callback.
// - Events: invoke('plugin:event|listen', { event, target, handler }) with the
//   handler's callback id resolves to the listener id; each event then calls
//   the handler with { event, id, payload }. unregisterListener(event, id)
//   stops delivery to that listener at once, after which
//   invoke('plugin:event|unlisten', { event, eventId }) tells the shell.

export interface HostEventMessage {
  event: string
  id: number
  payload: unknown
}

export type HostArgs = Record<string, unknown> | Uint8Array

export interface HostRuntime {
  invoke(command: string, args: HostArgs): Promise<unknown>
  registerCallback(callback: (message: HostEventMessage) => void, once?: boolean): number
  unregisterCallback(id: number): void
  unregisterListener(event: string, eventId: number): void
}

export const HOST_RUNTIME_GLOBAL = '__STOWRA_HOST__'

export function findHostRuntime(scope: object = globalThis): HostRuntime | null {
  const runtime = (scope as Record<string, unknown>)[HOST_RUNTIME_GLOBAL]
  return runtime && typeof runtime === 'object' ? (runtime as HostRuntime) : null
}
