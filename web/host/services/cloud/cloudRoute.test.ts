import { describe, expect, it } from 'vitest'
import { check_cloud_route } from './cloudRoute'
import { map_cloud_error } from './mapCloudError'
import { CloudError, SessionSupersededError } from '../../contract/cloudError'

describe('check_cloud_route', () => {
  it.each<[string, unknown, string, Record<string, string> | undefined]>([
    ['a plain route', '/session', 'POST', undefined],
    ['a listed query key', '/history?before=12', 'GET', { before: '12' }],
    ['two listed keys', '/share?beforeAt=2026-01-01&beforeId=x', 'GET', { beforeAt: '2026-01-01', beforeId: 'x' }],
    ['an empty query', '/history?', 'GET', undefined],
  ])('accepts %s', (_name, path, method, query) => {
    const checked = check_cloud_route(path, method)
    expect(checked?.path).toBe(String(path).split('?')[0])
    expect(checked?.query).toEqual(query)
  })

  it.each<[string, unknown, string]>([
    ['a path that is not text', 42, 'GET'],
    ['a fragment', '/session#x', 'GET'],
    ['an unknown route', '/admin', 'GET'],
    ['a method the route lacks', '/config', 'POST'],
    ['a repeated key', '/history?before=1&before=2', 'GET'],
    ['a key the route does not list', '/history?after=1', 'GET'],
    ['a value of 201 characters', `/history?before=${'1'.repeat(201)}`, 'GET'],
    ['a control character', '/history?before=%0A1', 'GET'],
  ])('refuses %s', (_name, path, method) => {
    expect(check_cloud_route(path, method)).toBeNull()
  })
})

describe('map_cloud_error', () => {
  it.each<[string, number | undefined, unknown, number | null, string | null, number | undefined]>([
    ['aborted', undefined, DOMException, null, null, undefined],
    ['epoch_superseded', undefined, SessionSupersededError, null, null, undefined],
    ['actor_mismatch', undefined, SessionSupersededError, null, null, undefined],
    ['unknown_actor', undefined, SessionSupersededError, null, null, undefined],
    ['network', 7, CloudError, 0, 'network', 7],
    ['timeout', undefined, CloudError, 0, 'network', undefined],
    ['insecure_transport', undefined, CloudError, 0, 'network', undefined],
    ['redirect_refused', undefined, CloudError, 0, 'network', undefined],
    ['response_too_large', 5, CloudError, 502, 'unavailable', undefined],
    ['malformed_response', undefined, CloudError, 502, 'unavailable', undefined],
    ['request_too_large', undefined, CloudError, 413, 'size', undefined],
    ['route_not_allowed', undefined, CloudError, 400, 'route_not_allowed', undefined],
    ['auth_pending_check_required', undefined, CloudError, 409, 'auth_pending_check_required', undefined],
    ['session_busy', 3, CloudError, 503, 'session_busy', 3],
    ['internal', 9, CloudError, 503, 'internal', 9],
  ])('%s', (code, retryAfterSeconds, kind, status, mapped, retry) => {
    const error = map_cloud_error({ code: code as never, ...(retryAfterSeconds !== undefined ? { retryAfterSeconds } : {}) })
    expect(error).toBeInstanceOf(kind as new () => Error)
    expect(error.name).toBe(kind === CloudError ? 'CloudError' : 'AbortError')
    if (error instanceof CloudError) {
      expect([error.status, error.code, error.retryAfterSeconds]).toEqual([status, mapped, retry])
    }
  })
})
