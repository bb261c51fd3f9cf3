// The page's copy of the cloud route contract. It is the very file the shell
// compiles in (src/cloud/desktop-cloud-routes.json), imported at build time,
// so the two tables cannot drift; the shell's table stays the authority. The
// page uses it to refuse a request before it crosses the bridge.
import { z } from 'zod'
import '../../engine/core/zodSetup'
import routeDocument from '../../../src/cloud/desktop-cloud-routes.json'

export type CloudSessionMode = 'none' | 'optional' | 'required'
export type CloudMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE'

export interface CloudRouteRule {
  readonly method: CloudMethod
  readonly pattern: string
  readonly query: readonly string[]
  readonly organization: boolean
  readonly cookieAuthority: boolean
  readonly session: CloudSessionMode
  readonly maxBodyBytes: number
  readonly maxResponseBytes: number
}

const ruleSchema = z.strictObject({
  method: z.enum(['GET', 'POST', 'PUT', 'PATCH', 'DELETE']),
  pattern: z.string().startsWith('/'),
  query: z.array(z.string()),
  organization: z.boolean(),
  cookieAuthority: z.boolean(),
  session: z.enum(['none', 'optional', 'required']),
  maxBodyBytes: z.number().int().nonnegative(),
  maxResponseBytes: z.number().int().nonnegative(),
})

const contractSchema = z.strictObject({
  contract: z.string(),
  routes: z.array(ruleSchema),
})

// Checked once when the module loads: a broken table is a build fault.
const parsed = contractSchema.parse(routeDocument)

export const cloudRouteContract: string = parsed.contract
export const cloudRoutes: readonly CloudRouteRule[] = Object.freeze(parsed.routes.map((rule) => Object.freeze({ ...rule, query: Object.freeze([...rule.query]) })))

const MAX_PATH_LENGTH = 256
/** Canonical UUID text, either case: the form of organisation ids and ":uuid" path segments. */
export const UUID_FORM = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i
const VERSION_FORM = /^[1-9][0-9]{0,15}$/
const PRINTABLE_ASCII = /^[\u0021-\u007e]+$/

// Paths the shell refuses before it looks at any rule.
function isPlainPath(path: unknown): path is string {
  if (typeof path !== 'string') return false
  if (path.length > MAX_PATH_LENGTH || !path.startsWith('/')) return false
  if (path.includes('..') || path.includes('//') || path.includes('?') || path.includes('#')) return false
  return PRINTABLE_ASCII.test(path)
}

function segmentMatches(pattern: string, segment: string): boolean {
  if (pattern === ':version') return VERSION_FORM.test(segment)
  if (pattern === ':uuid') return UUID_FORM.test(segment)
  return pattern === segment
}

// The first rule for the method and path, or null. The method is compared
// exactly, so a method in lower case matches nothing.
export function findCloudRoute(method: string, path: unknown): CloudRouteRule | null {
  if (!isPlainPath(path)) return null
  const segments = path.split('/').slice(1)
  for (const rule of cloudRoutes) {
    if (rule.method !== method) continue
    const parts = rule.pattern.split('/').slice(1)
    if (parts.length !== segments.length) continue
    if (parts.every((part, i) => segmentMatches(part, segments[i] ?? ''))) return rule
  }
  return null
}
