// map_cloud_error: what a failed cloud_request of the shell means to the page.
import type { CommandError } from '../../contract/hostTypes'
import { abortError, CloudError, SessionSupersededError } from '../../contract/cloudError'

const SUPERSEDED = new Set(['epoch_superseded', 'actor_mismatch', 'unknown_actor'])
const NETWORK = new Set(['network', 'timeout', 'insecure_transport', 'redirect_refused'])

export function map_cloud_error(error: Pick<CommandError, 'code' | 'retryAfterSeconds'>): Error {
  const code: string = error.code
  const retry = error.retryAfterSeconds !== undefined ? { retryAfterSeconds: error.retryAfterSeconds } : {}
  if (code === 'aborted') return abortError()
  if (SUPERSEDED.has(code)) return new SessionSupersededError()
  if (NETWORK.has(code)) return new CloudError(0, 'network', retry)
  if (code === 'response_too_large' || code === 'malformed_response') return new CloudError(502, 'unavailable')
  if (code === 'request_too_large') return new CloudError(413, 'size')
  if (code === 'route_not_allowed') return new CloudError(400, 'route_not_allowed')
  if (code === 'auth_pending_check_required') return new CloudError(409, 'auth_pending_check_required')
  return new CloudError(503, code, retry)
}
