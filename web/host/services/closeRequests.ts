// The page's side of the close handshake: every "desktop:close-requested" is
// decided once and answered with host_respond_close.
import type { DesktopBridge, Unsubscribe } from '../bridge/desktopBridge'
import { desktopEvents } from '../contract/desktopEvents'

export type CloseReason = 'window' | 'quit' | 'update'
export type CloseDecision = 'save' | 'discard' | 'cancel'

export interface CloseRequest {
  requestId: string
  reason: CloseReason
}

export interface CloseRequestHandlers {
  /** True when closing now loses no work: the answer is then "discard" without asking. */
  closesWithoutLoss(): boolean
  /** The application's decision (the unsaved-changes guard); always asked for an update. */
  onHostClose?(request: CloseRequest): Promise<CloseDecision>
  /** The host refused the answer as stale. */
  onHostCloseFailed?(request: CloseRequest): void
  /** Without onHostClose: the plain confirmation of leaving with unsaved changes. */
  confirmLeave(): boolean
}

const MAX_IN_FLIGHT = 32
const MAX_ANSWERED = 128

function parseCloseRequest(payload: unknown): CloseRequest | null {
  if (typeof payload !== 'object' || payload === null) return null
  const { requestId, reason } = payload as Record<string, unknown>
  if (typeof requestId !== 'string' || (reason !== 'window' && reason !== 'quit' && reason !== 'update')) return null
  return { requestId, reason }
}

async function decide(request: CloseRequest, handlers: CloseRequestHandlers): Promise<CloseDecision> {
  if (request.reason === 'update' && handlers.onHostClose) return handlers.onHostClose(request)
  if (handlers.closesWithoutLoss()) return 'discard'
  if (handlers.onHostClose) return handlers.onHostClose(request)
  return handlers.confirmLeave() ? 'discard' : 'cancel'
}

/**
 * Answers each close request once. An id counts as answered even when its answer call
 * failed: the host may have taken the answer, so a later send of the same id is ignored
 * rather than decided a second time.
 */
export function listenForCloseRequests(bridge: DesktopBridge, handlers: CloseRequestHandlers): Unsubscribe {
  const inFlight = new Set<string>()
  const answered = new Set<string>()
  let stopped = false
  let unlisten: Unsubscribe | null = null

  const handle = async (request: CloseRequest) => {
    let decision: CloseDecision = 'cancel'
    try {
      try {
        decision = await decide(request, handlers)
      } catch {
        decision = 'cancel'
      }
      try {
        const reply = await bridge.invoke('host_respond_close', { requestId: request.requestId, decision })
        if (!reply.ok && 'error' in reply && reply.error.code === 'invalid_request') handlers.onHostCloseFailed?.(request)
      } catch {
        // A failed answer call is left as it is.
      }
    } finally {
      inFlight.delete(request.requestId)
      answered.add(request.requestId)
      if (answered.size > MAX_ANSWERED) answered.delete(answered.values().next().value as string)
    }
  }

  bridge
    .listen(desktopEvents.closeRequested, (payload) => {
      if (stopped) return
      const request = parseCloseRequest(payload)
      if (!request) return
      if (inFlight.has(request.requestId) || answered.has(request.requestId) || inFlight.size >= MAX_IN_FLIGHT) return
      inFlight.add(request.requestId)
      void handle(request)
    })
    .then(
      (u) => {
        if (stopped) void u().catch(() => {})
        else unlisten = u
      },
      () => {},
    )
  return async () => {
    if (stopped) return
    stopped = true
    if (unlisten) await unlisten().catch(() => {})
  }
}
