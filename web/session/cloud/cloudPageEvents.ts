// The cloud's window events, heard in this one place: a call that needs a fresh second-factor code, a
// change refused because the session was refreshed, an account deleted, and a feature asking for the
// cloud panel. Each becomes a store intent; nothing else in the page listens to them.
export const CLOUD_PAGE_EVENTS = {
  mfaRequired: 'stowra-cloud-mfa-required',
  retryRequired: 'stowra-cloud-retry-required',
  accountDeleted: 'stowra-cloud-account-deleted',
  openCloud: 'stowra-open-cloud',
} as const

export interface CloudPageEventHandlers {
  mfaRequired(stepUp: boolean): void
  retryRequired(): void
  accountDeleted(): void
  /** `reason` is the event's detail, "share" from the share action. */
  openCloud(reason: string | null): void
}

function detailOf(event: Event): unknown {
  return 'detail' in event ? (event as CustomEvent<unknown>).detail : undefined
}

/** Starts hearing the events on the page's event target; returns the stop. */
export function hearCloudPageEvents(events: EventTarget, on: CloudPageEventHandlers): () => void {
  const listeners: [string, (event: Event) => void][] = [
    [CLOUD_PAGE_EVENTS.mfaRequired, (event) => on.mfaRequired((detailOf(event) as { stepUp?: unknown } | undefined)?.stepUp === true)],
    [CLOUD_PAGE_EVENTS.retryRequired, () => on.retryRequired()],
    [CLOUD_PAGE_EVENTS.accountDeleted, () => on.accountDeleted()],
    [
      CLOUD_PAGE_EVENTS.openCloud,
      (event) => {
        const detail = detailOf(event)
        on.openCloud(typeof detail === 'string' ? detail : null)
      },
    ],
  ]
  for (const [name, listener] of listeners) events.addEventListener(name, listener)
  return () => {
    for (const [name, listener] of listeners) events.removeEventListener(name, listener)
  }
}
