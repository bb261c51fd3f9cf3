// The errors every cloud call ends with: a service or transport failure, a
// call overtaken by a change of session, or the caller's abort.

export class CloudError extends Error {
  readonly status: number
  readonly code: string
  readonly retryAfterSeconds?: number
  readonly expectedUserId?: string

  /** `status` 0 is a failure before any response; the code is also the message. */
  constructor(status: number, code: string, extra: { retryAfterSeconds?: number; expectedUserId?: string } = {}) {
    super(code)
    this.name = 'CloudError'
    this.status = status
    this.code = code
    if (extra.retryAfterSeconds !== undefined) this.retryAfterSeconds = extra.retryAfterSeconds
    if (extra.expectedUserId !== undefined) this.expectedUserId = extra.expectedUserId
  }
}

/** The session changed under a call: its answer belongs to another sign-in and is dropped. */
export class SessionSupersededError extends Error {
  constructor() {
    super('session_superseded')
    this.name = 'AbortError'
  }
}

export function abortError(): DOMException {
  return new DOMException('The operation was aborted.', 'AbortError')
}

/** The reason of an aborted signal, or the plain abort error. */
export function abortReason(signal: AbortSignal | undefined): unknown {
  return signal?.reason ?? abortError()
}

export function isAbortError(e: unknown): boolean {
  return (e instanceof DOMException || e instanceof Error) && e.name === 'AbortError' && !(e instanceof SessionSupersededError)
}

