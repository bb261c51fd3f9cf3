// The cloud's failures as the page sees them. Interim form until the cloud transport lands; its members are
// the ones every caller reads.
export class CloudError extends Error {
  readonly status: number
  readonly code: string
  readonly retryAfterSeconds?: number
  readonly expectedUserId?: string

  constructor(status: number, code: string, retryAfterSeconds?: number, expectedUserId?: string) {
    super(code)
    this.name = 'CloudError'
    this.status = status
    this.code = code
    if (retryAfterSeconds !== undefined) this.retryAfterSeconds = retryAfterSeconds
    if (expectedUserId !== undefined) this.expectedUserId = expectedUserId
  }
}

/** Thrown when the session changed under a call: an abort, not a failure to show. */
export class SessionSupersededError extends Error {
  constructor() {
    super('session_superseded')
    this.name = 'AbortError'
  }
}

export function isAbortError(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError'
}
