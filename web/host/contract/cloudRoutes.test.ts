import { describe, expect, it } from 'vitest'
import { cloudRouteContract, cloudRoutes, findCloudRoute } from './cloudRoutes'

const UUID = '123e4567-e89b-42d3-a456-426614174000'

// Rule numbers count from 1, as the contract lists them.
const ruleNumber = (method: string, path: unknown) => {
  const rule = findCloudRoute(method, path)
  return rule ? cloudRoutes.indexOf(rule) + 1 : null
}

describe('cloudRoutes', () => {
  it('carries the host contract and 26 rules in contract order', () => {
    expect(cloudRouteContract).toBe('1.6.0')
    expect(cloudRoutes).toHaveLength(26)
    expect(cloudRoutes.map((r) => `${r.method} ${r.pattern}`).slice(0, 6)).toEqual([
      'GET /config',
      'GET /capabilities',
      'GET /session',
      'POST /session',
      'DELETE /session',
      'POST /register',
    ])
  })

  it('keeps the caps that differ from the default rule', () => {
    const find = (m: string, p: string) => cloudRoutes.find((r) => r.method === m && r.pattern === p)
    expect(find('PUT', '/workspace')?.maxBodyBytes).toBe(4_195_304)
    expect(find('DELETE', '/session')?.maxBodyBytes).toBe(0)
    expect(find('GET', '/workspace/status')?.maxResponseBytes).toBe(16_384)
    expect(find('GET', '/share')?.query).toEqual(['beforeAt', 'beforeId'])
    expect(find('POST', '/mfa/verify')).toMatchObject({ cookieAuthority: true, session: 'required', organization: false })
  })
})

describe('findCloudRoute', () => {
  it.each([
    { name: 'a plain route', method: 'GET', path: '/config', want: 1 },
    { name: 'a version of one digit', method: 'GET', path: '/history/1', want: 22 },
    { name: 'a version of 16 digits', method: 'GET', path: '/history/1234567890123456', want: 22 },
    { name: 'a version of 17 digits', method: 'GET', path: '/history/12345678901234567', want: null },
    { name: 'version zero', method: 'GET', path: '/history/0', want: null },
    { name: 'a version with a leading zero', method: 'GET', path: '/history/01', want: null },
    { name: 'a share id in upper case', method: 'PATCH', path: `/share/${UUID.toUpperCase()}`, want: 25 },
    { name: 'a share id of version 0', method: 'PATCH', path: '/share/123e4567-e89b-02d3-a456-426614174000', want: null },
    { name: 'a share id of version 9', method: 'PATCH', path: '/share/123e4567-e89b-92d3-a456-426614174000', want: null },
    { name: 'a share id of variant c', method: 'DELETE', path: '/share/123e4567-e89b-42d3-c456-426614174000', want: null },
    { name: 'a method in lower case', method: 'get', path: '/config', want: null },
    { name: 'a trailing slash', method: 'GET', path: '/workspace/', want: null },
    { name: 'the workspace status', method: 'GET', path: '/workspace/status', want: 17 },
    { name: 'a method the path does not list', method: 'POST', path: '/history', want: null },
    { name: 'a path of 257 characters', method: 'GET', path: '/' + 'a'.repeat(256), want: null },
    { name: 'an empty path', method: 'GET', path: '', want: null },
    { name: 'a query mark', method: 'GET', path: '/config?', want: null },
    { name: 'a space', method: 'GET', path: '/con fig', want: null },
    { name: 'a non-ASCII letter', method: 'GET', path: '/confiг', want: null },
    { name: 'a dot segment', method: 'GET', path: '/workspace/../config', want: null },
    { name: 'a path that is no text', method: 'GET', path: 7, want: null },
  ])('$name', ({ method, path, want }) => expect(ruleNumber(method, path)).toBe(want))
})
