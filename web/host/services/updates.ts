// The page's update controller over the host's update state. With the updater
// "off" it never calls the host and keeps the disabled status.
import type { DesktopBridge, Unsubscribe } from '../bridge/desktopBridge'
import { desktopEvents } from '../contract/desktopEvents'
import type { PlatformCapabilities } from '../contract/hostTypes'
import type { OperationOutcome } from './outcomes'

export const updateStates = ['disabled', 'idle', 'checking', 'available', 'downloading', 'ready', 'error'] as const
export type UpdateState = (typeof updateStates)[number]

export interface UpdateStatus {
  state: UpdateState
  version: string | null
  error: { code: string } | null
}

export type InstallResult = { status: 'asked' } | Extract<OperationOutcome, { status: 'error' }>

export interface UpdatesController {
  current(): UpdateStatus
  subscribe(listener: (status: UpdateStatus) => void): () => void
  refresh(): Promise<void>
  check(): Promise<void>
  cancel(): Promise<void>
  install(): Promise<InstallResult>
  dispose(): void
}

export const disabledUpdateStatus: UpdateStatus = Object.freeze({ state: 'disabled', version: null, error: null })

const MAX_VERSION_LENGTH = 64
const internalError = (): UpdateStatus => ({ state: 'error', version: null, error: { code: 'internal' } })

export function normalizeUpdateStatus(value: unknown): UpdateStatus {
  if (typeof value !== 'object' || value === null) return internalError()
  const { state, version, error } = value as Record<string, unknown>
  if (typeof state !== 'string' || !(updateStates as readonly string[]).includes(state)) return internalError()
  const code = typeof error === 'object' && error !== null ? (error as Record<string, unknown>).code : undefined
  return {
    state: state as UpdateState,
    version: typeof version === 'string' && version.length <= MAX_VERSION_LENGTH ? version : null,
    error: typeof code === 'string' ? { code } : null,
  }
}

type StatusOutcome = { ok: true; value: unknown } | { ok: false; cancelled: true } | { ok: false; error: { code: string } }

function statusOfOutcome(reply: StatusOutcome): UpdateStatus {
  if (reply.ok) return normalizeUpdateStatus(reply.value)
  if ('cancelled' in reply) return { state: 'error', version: null, error: { code: 'aborted' } }
  return { state: 'error', version: null, error: { code: reply.error.code } }
}

export function createUpdatesController(bridge: DesktopBridge, capabilities: Pick<PlatformCapabilities, 'updater'>): UpdatesController {
  const active = capabilities.updater !== 'off'
  const listeners = new Set<(status: UpdateStatus) => void>()
  let status: UpdateStatus = disabledUpdateStatus
  let disposed = false
  let unlisten: Unsubscribe | null = null

  const setCurrent = (next: UpdateStatus) => {
    if (disposed) return
    status = next
    for (const listener of [...listeners]) listener(next)
  }

  if (active) {
    bridge
      .listen(desktopEvents.updateStatus, (payload) => setCurrent(normalizeUpdateStatus(payload)))
      .then(
        (u) => {
          if (disposed) void u().catch(() => {})
          else unlisten = u
        },
        () => {},
      )
    bridge.invoke('update_status').then((reply) => setCurrent(normalizeUpdateStatus(reply)), () => {})
  }

  const run = async (command: 'update_check' | 'update_cancel') => {
    if (!active) return setCurrent(disabledUpdateStatus)
    try {
      setCurrent(statusOfOutcome((await bridge.invoke(command)) as StatusOutcome))
    } catch {
      setCurrent({ state: 'error', version: null, error: { code: 'internal' } })
    }
  }

  return {
    current: () => status,
    subscribe(listener) {
      listeners.add(listener)
      return () => void listeners.delete(listener)
    },
    async refresh() {
      if (!active) return setCurrent(disabledUpdateStatus)
      try {
        setCurrent(normalizeUpdateStatus(await bridge.invoke('update_status')))
      } catch {
        // The current status stays.
      }
    },
    check: () => run('update_check'),
    cancel: () => run('update_cancel'),
    async install() {
      if (!active) return { status: 'error', code: 'unsupported' }
      try {
        const reply = await bridge.invoke('update_install')
        if (reply.ok) return { status: 'asked' }
        if ('cancelled' in reply) return { status: 'error', code: 'aborted' }
        return { status: 'error', code: reply.error.code }
      } catch {
        return { status: 'error', code: 'internal' }
      }
    },
    dispose() {
      disposed = true
      listeners.clear()
      if (unlisten) void unlisten().catch(() => {})
    },
  }
}
